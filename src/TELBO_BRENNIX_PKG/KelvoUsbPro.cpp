// The Pro USB programmer: mode switch, reply collector, connect, front ends, job handlers and speed operations.
#include "TELBO_BRENNIX_PKG/KelvoUsbPro.h"

#include <cmath>
#include <cstdint>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_UTIL/STime.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/KelvoUSB.h"
#include "device/ProgrammerCodes.h"

namespace {

constexpr int replyStepMs = 100;
constexpr int sumRangeLimit = 10240;

int elapsed(int64_t start) { return int(STime::getMilliseconds() - start); }

SString textOf(const SMem& bytes)
{
    return SString::fromBytes(reinterpret_cast<const char*>(bytes.getBuffer()), bytes.getSize());
}

SString escaped(const SString& text)
{
    SString copy(text);
    copy.encodeHtml();
    return copy;
}

int percent(int done, int all) { return all > 0 ? int(std::ceil(done * 100.0 / all)) : 100; }

}  // namespace

const KelvoUsbPro::Speed KelvoUsbPro::parallelSpeed = {
    "@prog parSpeed ", "@prog parSpeed scan\n", "Parallel-Speed: ",
    "³³newParSpeed³³Die neue Parallel-Geschwindigkeit ist ",
    "³³errorParSpeedSet³³Die Parallel-Geschwindigkeit konnte nicht gesetzt werden.",
    "³³currentParSpeed³³Die aktuelle Parallel-Geschwindigkeit ist ",
    "³³errorParSpeedTest³³Die Parallel-Geschwindigkeit konnte nicht getestet werden."};

const KelvoUsbPro::Speed KelvoUsbPro::ispSpeed = {
    "@prog ispSpeed ", "@prog ispSpeed scan\n", "ISP-Speed: ", "³³newIspSpeed³³Die neue ISP-Geschwindigkeit ist ",
    "³³errorIspSpeedSet³³Die ISP-Geschwindigkeit konnte nicht gesetzt werden.",
    "³³currentIspSpeed³³Die aktuelle ISP-Geschwindigkeit ist ",
    "³³errorIspSpeedTest³³Die ISP-Geschwindigkeit konnte nicht getestet werden."};

KelvoUsbPro::~KelvoUsbPro()
{
    endBeforeDestruction();
    disconnect();
}

int KelvoUsbPro::config(SMapStringToString& settings)
{
    takeSettings(settings, port.settings);
    return 1;
}

int KelvoUsbPro::sendKelvoCmd(char letter)
{
    const int64_t start = STime::getMilliseconds();
    const SString tail = SString(letter) + "\r\n";
    const SString acks[2] = {SString(PROG_MODE_ACK_1) + tail, SString(PROG_MODE_ACK_2) + tail};
    SMem line(0);
    // The line is the acknowledgement, the letter, CR and LF.
    const int acknowledged =
        KelvoUSB::sendAtRates(port, SString(letter), {500000, 250000, 115200, 19200}, replyStepMs, [&](const SMem& reply) {
            const SString text = textOf(reply);
            return text.startsWith(acks[0]) || text.startsWith(acks[1]);
        }, line);
    debug.print(SString().format("KelvoUsbPro::sendKelvoCmd(..) CMD: %c, Dauer: %d ms, Answer: ", letter,
                                 elapsed(start)) +
                textOf(line));
    return acknowledged;
}

KelvoUsbPro::Line KelvoUsbPro::judgeLine(const SString& text, SString& reply)
{
    SString line(text);
    if (line.startsWith("ok")) {
        const int comma = line.find(',');
        line = comma < 0 ? SString() : line.mid(comma + 1);
        reply = line.trim();
        return Line::ok;
    }
    if ((line.getAt(0) & 0xFF) == PRO_INTERIM_MARK) {
        reply = line.trim();
        return Line::interim;
    }
    if (line.startsWith("error")) {
        const int comma = line.find(',');
        SString detail = comma < 0 ? SString() : line.mid(comma + 1);
        detail.trim();
        SString message("³³noCommExecPro³³Der KelvoUSB Pro konnte das Kommando nicht ausführen");
        if (!detail.isEmpty())
            message += SString(" '") + detail + "'";
        debug.print(message);
        return Line::error;
    }
    return Line::other;
}

int KelvoUsbPro::readReply(SString& reply, int timeoutMs)
{
    SMem collected(0);
    // A deadline, not a count of quiet steps: a device that keeps sending other lines must
    // not hold the wait open.
    const int64_t deadline = STime::getMilliseconds() + timeoutMs;
    while (!isAbortSet()) {
        const int64_t left = deadline - STime::getMilliseconds();
        if (left <= 0 || !port.isOpen()) {
            status = statusTimeout;
            return 0;
        }
        SMem part(0);
        const int complete = port.read(part, left < replyStepMs ? int(left) : replyStepMs, "\n");
        collected.append(part);
        if (!complete)
            continue;
        switch (judgeLine(textOf(collected), reply)) {
        case Line::ok:
            return 1;
        case Line::interim:
            return 0;
        case Line::error:
            status = statusDeviceError;
            return 0;
        case Line::other:
            collected.setSize(0);
            break;
        }
    }
    return 0;
}

int KelvoUsbPro::command(const SString& line, SString& reply, int timeoutMs)
{
    if (!port.write(line + "\n"))
        return 0;
    return readReply(reply, timeoutMs);
}

int KelvoUsbPro::sendCmd(const SString& cmd, SString* reply)
{
    const int64_t start = STime::getMilliseconds();
    SString value;
    const int result = command(cmd, value, 2000);
    if (reply)
        *reply = value;
    debug.print(SString("KelvoUsbPro::sendCmd(..) ") + cmd + SString().format(" Dauer: %d ms", elapsed(start)));
    return result;
}

int KelvoUsbPro::connect()
{
    if (!openPort(port))
        return 0;
    // Command mode first: a device not yet listening would miss the signature request.
    if (!sendKelvoCmd(PROG_CMD_COMMAND_MODE) && !sendKelvoCmd(PROG_CMD_COMMAND_MODE)) {
        debug.print("KelvoUsbPro::connect(..) Fehler: Schalten in den Befehlsmodus fehlgeschlagen.");
        status = statusTimeout;
        outError("³³timeOutConnectPro³³Timeout: Der KelvoUSB Pro antwortet nicht.");
        port.close(0);
        return 0;
    }
    if (!mcuName.isEmpty()) {
        SString signature;
        const int read = work_readSignature(signature);
        const SString realName = read ? avrMcuXml.getMcuName(signature) : SString();
        debug.print(SString("KelvoUsbPro::connect(..) expected: ") + mcuName + ", real: " + realName + " (sig=" +
                    signature + ")");
        if (!read || mcuName != realName) {
            if (!read)
                outError("³³timeOutReadSig³³Timeout beim Lesen der Signatur.");
            else
                reportWrongChip(mcuName, signature);
            port.close(0);
            return 0;
        }
    }
    return 1;
}

int KelvoUsbPro::disconnect()
{
    if (port.isOpen())
        port.close(0);
    return 1;
}

int KelvoUsbPro::writeData(SMapStringToMem& data)
{
    if (!port.isOpen())
        return 0;
    if (!queueWriteJobs(data, "verifyFlashSum"))
        return 0;
    return runAndClear();
}

int KelvoUsbPro::readData(SMapStringToMem& data)
{
    if (!port.isOpen())
        return 0;
    queueReadJobs(data);
    return runAndClear();
}

int KelvoUsbPro::burnFuseLock(SMapStringToMem& fuses)
{
    return port.isOpen() ? fuseBurnRun(fuses, "KelvoUsbPro::burnFuseLock(..) ok") : 0;
}

int KelvoUsbPro::readFuseLock(SMapStringToMem& fuses)
{
    return port.isOpen() ? fuseReadRun(fuses, false) : 0;
}

int KelvoUsbPro::readSignature()
{
    if (!port.isOpen())
        return 0;
    port.writeByte(PROG_ESC);
    return signatureRun(false);
}

SString KelvoUsbPro::readVersion()
{
    if (!port.isOpen())
        return SString();
    port.writeByte(PROG_ESC);
    return versionRun();
}

int KelvoUsbPro::setSpeed(const Speed& speed, int value)
{
    // A closed port has nothing to set: that is a failure, not a success.
    if (!port.isOpen() || !sendKelvoCmd(PROG_CMD_COMMAND_MODE))
        return 0;
    port.writeByte(PROG_ESC);
    SString reply;
    const int ok = sendCmd(SString(speed.set) + SString::fromInt(value), &reply);
    if (ok)
        outRaw(SString(speed.newSpeed) + escaped(reply) + " Baud.");
    else
        outError(speed.setFailed);
    return ok;
}

int KelvoUsbPro::scanSpeed(const Speed& speed)
{
    if (!port.isOpen() || !sendKelvoCmd(PROG_CMD_COMMAND_MODE))
        return 0;
    port.writeByte(PROG_ESC);
    port.receiveBuffer.setSize(8192);
    port.purge();
    port.write(SString(speed.scan));
    SString reply;
    int ok = 0;
    for (;;) {
        if (readReply(reply, 5000)) {
            ok = 1;
            break;
        }
        if ((reply.getAt(0) & 0xFF) != PRO_INTERIM_MARK)
            break;
        // The device's scan line, after its marker.
        outRaw(SString(speed.line) + escaped(reply.mid(1)));
        reply = "";
    }
    if (ok)
        outRaw(SString(speed.found) + escaped(reply) + " Baud.");
    else
        outError(speed.scanFailed);
    return ok;
}

int KelvoUsbPro::setParSpeed(int speed) { return setSpeed(parallelSpeed, speed); }
int KelvoUsbPro::setIspSpeed(int speed) { return setSpeed(ispSpeed, speed); }
int KelvoUsbPro::scanParSpeed() { return scanSpeed(parallelSpeed); }
int KelvoUsbPro::scanIspSpeed() { return scanSpeed(ispSpeed); }

const char* KelvoUsbPro::jobErrorLine(const SString& name)
{
    // The Pro's EEPROM line has a localisation key of its own spelling; translations use it.
    if (name == "writeEeprom")
        return "³³timeOutWritEeprom³³Timeout beim Schreiben des EEPROM.";
    return Programmer::jobErrorLine(name);
}

int KelvoUsbPro::work_enterPM()
{
    debug.print("KelvoUsbPro::work_enterPM(..)");
    SString reply;
    if (!sendKelvoCmd(PROG_CMD_COMMAND_MODE))
        return 0;
    port.writeByte(PROG_ESC);
    return command("m:prog", reply, 2000) && command("enterPm", reply, 500);
}

int KelvoUsbPro::work_leavePM()
{
    debug.print("KelvoUsbPro::work_leavePM(..)");
    SString reply;
    return command("leavePm", reply, 500) && command("m:main", reply, 500);
}

int KelvoUsbPro::work_readSignature(SString& out)
{
    const int64_t start = STime::getMilliseconds();
    const int ok = command("@prog readSig", out, 2000);
    debug.print(SString().format("KelvoUsbPro::work_readSignature(..) Dauer: %d ms ", elapsed(start)) + out);
    return ok;
}

int KelvoUsbPro::work_readVersion(SString& out)
{
    const int64_t start = STime::getMilliseconds();
    const int ok = command("@main ver", out, 2000);
    debug.print(SString().format("KelvoUsbPro::work_readVersion(..) Dauer: %d ms ", elapsed(start)) + out);
    return ok;
}

int KelvoUsbPro::work_readFuseLock(SString& io)
{
    const SString line = SString("readFuseLock ") + io;
    io = "";
    return command(line, io, 500);
}

int KelvoUsbPro::work_readCalibration(SString& io)
{
    const SString line = SString("readCalibration ") + io;
    io = "";
    return command(line, io, 500);
}

int KelvoUsbPro::work_burnFuseLock(char letter, int value)
{
    debug.print("KelvoUsbPro::work_burnFuseLock(..)");
    SString reply;
    int ok = command(SString().format("burnFuseLock %c 0x%02x", letter, value & 0xFF), reply, 500);
    SString back(letter);
    if (ok)
        ok = work_readFuseLock(back);
    return fuseBurnt(letter, value, ok, back.toInt());
}

int KelvoUsbPro::readChunked(SMem& out, int start, int count, bool flash)
{
    const char* method = flash ? "work_readFlash" : "work_readEeprom";
    debug.printf("KelvoUsbPro::%s(..)", method);
    const int64_t begin = STime::getMilliseconds();
    out.setSize(0);
    if (count < 0) {
        status = statusTimeout;
        return 0;
    }
    const int chunkLimit = flash ? 1024 : 128;
    port.receiveBuffer.setSize(count + 100);
    port.purge();
    SString line;
    line.format(flash ? "readFlash %d %d\n" : "readEeprom %d %d\n", start, count);
    int ok = 0;
    if (port.write(line)) {
        int done = 0;
        int chunk = count < chunkLimit ? count : chunkLimit;
        while (chunk > 0) {
            SMem part(0);
            if (!port.read(part, flash ? 20000 : 5000, chunk) || isAbortSet())
                break;
            done += chunk;
            outProgressJob(percent(done, count));
            outStatus(record(flash ? "flash|read|" : "eeprom|read|", done, count));
            out.append(part);
            chunk = chunk < count - done ? chunk : count - done;
        }
        if (chunk <= 0) {
            SMem closing(0);
            if (!port.read(closing, flash ? 200 : 2000, "\n"))
                status = statusTimeout;
            else if (textOf(closing).startsWith("ok"))
                ok = 1;
            else
                status = statusBlockFailed;
        }
    }
    if (out.getSize() != count) {
        ok = 0;
        status = statusTimeout;
    }
    if (ok)
        outRaw(SString().format(flash ? "Dauer: %.02f s" : "Dauer: %0.2f s ", elapsed(begin) / 1000.0));
    debug.printf("KelvoUsbPro::%s(..) Dauer: %d ms", method, elapsed(begin));
    return ok;
}

int KelvoUsbPro::work_readFlash(SMem& out, int start, int count) { return readChunked(out, start, count, true); }
int KelvoUsbPro::work_readEeprom(SMem& out, int start, int count) { return readChunked(out, start, count, false); }

int KelvoUsbPro::burn(const SMem& image, bool flash)
{
    const char* method = flash ? "work_writeFlash" : "work_writeEeprom";
    debug.printf("KelvoUsbPro::%s(..)", method);
    const int64_t begin = STime::getMilliseconds();
    const int size = image.getSize();
    int done = 0, n = 0, ok = 0;
    if (port.write(SString().format(flash ? "burnFlash 0 %d\n" : "burnEeprom 0 %d\n", size))) {
        for (;;) {
            SString reply;
            if (!readReply(reply, flash ? 30000 : 40000) || isAbortSet())
                break;
            done += n;
            outProgressJob(percent(done, size));
            outStatus(record(flash ? "flash|write|" : "eeprom|write|", done, size));
            const int at = reply.find("send ");
            n = at < 0 ? 0 : reply.mid(at + 5).toInt();
            debug.printf("KelvoUsbPro::%s(..) count=%d, blocksize=%d", method, done, n);
            if (n <= 0) {
                ok = 1;
                break;
            }
            // Never past the image's end.
            if (n > size - done)
                n = size - done;
            if (!port.write(image.getBuffer() + done, n))
                break;
        }
    }
    if (ok)
        outRaw(SString().format(flash ? "³³durationPro³³Dauer: %.02f s" : "Dauer: %0.2f s ", elapsed(begin) / 1000.0));
    debug.printf("KelvoUsbPro::%s(..) Dauer: %d ms", method, elapsed(begin));
    return ok;
}

int KelvoUsbPro::work_writeFlash(const SMem& image) { return burn(image, true); }
int KelvoUsbPro::work_writeEeprom(const SMem& image) { return burn(image, false); }

int KelvoUsbPro::sumChunked(int& sum, int count, bool flash)
{
    const int64_t begin = STime::getMilliseconds();
    sum = 0;
    int start = 0;
    int length = count < sumRangeLimit ? count : sumRangeLimit;
    if (flash) {
        port.receiveBuffer.setSize(100);
        port.purge();
    }
    for (;;) {
        SString reply;
        if (!command(SString().format(flash ? "sumFlash %d %d" : "sumEeprom %d %d", start, length), reply, 10000) ||
            isAbortSet())
            return 0;
        start += length;
        outProgressJob(percent(start, count));
        sum += reply.toInt();
        length = length < count - start ? length : count - start;
        if (length <= 0)
            break;
    }
    outRaw(SString().format(flash ? "Dauer: %.02f s" : "Dauer: %0.2f s ", elapsed(begin) / 1000.0));
    return 1;
}

int KelvoUsbPro::work_sumFlash(int& sum, int count) { return sumChunked(sum, count, true); }
int KelvoUsbPro::work_sumEeprom(int& sum, int count) { return sumChunked(sum, count, false); }

int KelvoUsbPro::sumMemory(bool flash, int* sum, int count)
{
    return flash ? work_sumFlash(*sum, count) : work_sumEeprom(*sum, count);
}

int KelvoUsbPro::readMemory(bool flash, SMem* block, int start, int count)
{
    return flash ? work_readFlash(*block, start, count) : work_readEeprom(*block, start, count);
}
