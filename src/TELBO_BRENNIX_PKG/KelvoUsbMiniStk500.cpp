// The mini USB programmer's STK500 driver: settings, connect with signature check, front ends and job handlers.
#include "TELBO_BRENNIX_PKG/KelvoUsbMiniStk500.h"

#include <cmath>
#include <cstdint>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_UTIL/STime.h"
#include "TELBO_BRENNIX_PKG/Stk500Codes.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/ProgrammerCodes.h"

namespace {

constexpr int blockLimit = 256;

int elapsed(int64_t start) { return int(STime::getMilliseconds() - start); }

SString byteText(int value)
{
    SString text;
    text.format("0x%02X", value & 0xFF);
    return text;
}

}  // namespace

KelvoUsbMiniStk500::~KelvoUsbMiniStk500()
{
    endBeforeDestruction();
    disconnect();
}

int KelvoUsbMiniStk500::config(SMapStringToString& settings)
{
    takeSettings(settings, port.settings);
    return 1;
}

int KelvoUsbMiniStk500::connect()
{
    int result = 0;
    if (portName.isEmpty())
        return openPort(port);
    openPort(port);
    // The receive ring gets its size whether or not the port opened.
    port.receiveBuffer.setSize(1024);
    if (port.isOpen()) {
        SString name;
        result = cmdSignOn(name) && name == stk500::signOnName ? 1 : 0;
        debug.print(SString("Signatur: ") + name);
        if (!result) {
            name.encodeHtml();
            outError(SString("³³signOnFailed³³Der Programmer meldet sich nicht mit seiner STK500-Firmware (Antwort: '") +
                     name + "').");
        }
    }
    if (result && !mcuName.isEmpty()) {
        SString signature;
        // Leaves programming mode even when the signature read failed.
        if (work_enterPM()) {
            result = work_readSignature(&signature);
            if (!work_leavePM())
                result = 0;
        } else {
            result = 0;
        }
        const SString realName = avrMcuXml.getMcuName(signature);
        debug.print(SString("KelvoUsbMiniStk500::connect(..) expected: ") + mcuName + ", real: " + realName +
                    " (sig=" + signature + ")");
        if (result && mcuName != realName) {
            reportWrongChip(mcuName, signature);
            result = 0;
        }
        if (!result)
            port.close(0);
    }
    debug.printf("KelvoUsbMiniStk500::connect(..) ok=%d", result);
    return result;
}

int KelvoUsbMiniStk500::disconnect()
{
    if (port.isOpen())
        port.close(0);
    return 1;
}

int KelvoUsbMiniStk500::writeData(SMapStringToMem& data)
{
    if (!portIsOpen())
        return 0;
    if (!queueWriteJobs(data, "verifyFlashRead"))
        return 0;
    return runAndClear();
}

int KelvoUsbMiniStk500::readData(SMapStringToMem& data)
{
    if (!portIsOpen())
        return 0;
    queueReadJobs(data);
    return runAndClear();
}

int KelvoUsbMiniStk500::readSignature()
{
    return portIsOpen() ? signatureRun(true) : 0;
}

int KelvoUsbMiniStk500::readFuseLock(SMapStringToMem& fuses)
{
    return portIsOpen() ? fuseReadRun(fuses, true) : 0;
}

int KelvoUsbMiniStk500::burnFuseLock(SMapStringToMem& fuses)
{
    return portIsOpen() ? fuseBurnRun(fuses, "KelvoUsbMini::burnFuseLock(..) ok") : 0;
}

SString KelvoUsbMiniStk500::readVersion()
{
    if (!portIsOpen())
        return SString();
    port.writeByte(PROG_ESC);
    return versionRun();
}

void KelvoUsbMiniStk500::onInterimMessage(const SString& text)
{
    SString escaped(text);
    escaped.encodeHtml();
    outText(escaped);
}

int KelvoUsbMiniStk500::work_enterPM()
{
    debug.print("KelvoUsbMiniStk500::work_enterPM(..)");
    return cmdEnterProgMode();
}

int KelvoUsbMiniStk500::work_leavePM()
{
    debug.print("KelvoUsbMiniStk500::work_leavePM(..)");
    return cmdLeaveProgMode();
}

int KelvoUsbMiniStk500::work_readSignature(SString* result)
{
    debug.print("KelvoUsbMiniStk500::work_readSignature(..)");
    const int64_t start = STime::getMilliseconds();
    unsigned char sig[3];
    const int ok = cmdReadSignature(0, &sig[0]) && cmdReadSignature(1, &sig[1]) && cmdReadSignature(2, &sig[2]);
    if (ok)
        result->format("0x%02x%02x%02x", sig[0], sig[1], sig[2]);
    debug.print(SString().format("KelvoUsbMiniStk500::work_readSignature(..) Dauer: %d ms, sig: ", elapsed(start)) +
                (ok ? *result : SString()));
    return ok;
}

int KelvoUsbMiniStk500::work_readVersion(SString* result)
{
    debug.print("KelvoUsbMiniStk500::work_readVersion(..)");
    const int64_t start = STime::getMilliseconds();
    unsigned char major = 0, minor = 0;
    const int ok = cmdGetParameter(stk500::PARAM_SW_MAJOR, &major) && cmdGetParameter(stk500::PARAM_SW_MINOR, &minor);
    if (ok)
        result->format("%d.%d", major, minor);
    debug.print(SString("KelvoUsbMiniStk500::work_readVersion(..) ") + (ok ? *result : SString()) +
                SString().format(";Dauer: %d ms", elapsed(start)));
    return ok;
}

int KelvoUsbMiniStk500::work_readFuseLock(SString* selection)
{
    debug.print(SString("KelvoUsbMiniStk500::work_readFuseLock(..) data=") + *selection);
    SString values;
    int result = 0;
    for (const char* fuse : {"1", "2", "3", "L"}) {
        if (selection->find(fuse[0]) < 0)
            continue;
        unsigned char value = 0;
        result = fuse[0] == 'L' ? cmdReadLock(&value) : cmdReadFuse(fuse, &value);
        if (!result)
            break;
        if (!values.isEmpty())
            values += " ";
        values += byteText(value);
    }
    if (result)
        *selection = values;
    return result;
}

int KelvoUsbMiniStk500::work_readCalibration(SString* index)
{
    debug.print(SString("KelvoUsbMiniStk500::work_readCalibration(..) data=") + *index);
    // One digit per calibration byte ("012" for three).
    SString values;
    for (int i = 0; i < index->getLength(); i++) {
        unsigned char value = 0;
        if (!cmdReadOsccal(index->getAt(i) - '0', &value))
            return 0;
        if (!values.isEmpty())
            values += " ";
        values += byteText(value);
    }
    *index = values;
    return 1;
}

int KelvoUsbMiniStk500::work_burnFuseLock(int selector, int value)
{
    debug.print("KelvoUsbMiniStk500::work_burnFuseLock(..)");
    const char fuse[2] = {char(selector), 0};
    unsigned char readBack = 0;
    int ok = selector == 'L' ? cmdProgramLock(value) : cmdProgramFuse(fuse, value);
    if (ok)
        ok = selector == 'L' ? cmdReadLock(&readBack) : cmdReadFuse(fuse, &readBack);
    return fuseBurnt(selector, value, ok, readBack);
}

int KelvoUsbMiniStk500::writeBlocks(SMem* image, bool flash)
{
    const char* method = flash ? "work_writeFlash" : "work_writeEeprom";
    debug.printf("KelvoUsbMiniStk500::%s(..)", method);
    const int64_t start = STime::getMilliseconds();
    const int size = image->getSize();
    if ((flash && !cmdChipErase()) || !cmdLoadAddress(0)) {
        status = statusBlockFailed;
        return 0;
    }
    int done = 0;
    while (done < size) {
        const int64_t blockStart = STime::getMilliseconds();
        const int n = size - done < blockLimit ? size - done : blockLimit;
        SMem block(0);
        block.append(image->getBuffer() + done, n);
        if (!(flash ? cmdProgramFlash(block) : cmdProgramEeprom(block))) {
            status = statusBlockFailed;
            return 0;
        }
        // The caller tells an abort from a failure by the flag.
        if (isAbortSet())
            return 0;
        done += n;
        outProgressJob(int(std::ceil(done / (size / 100.0))));
        outStatus(record(flash ? "flash|write|" : "eeprom|write|", done, size));
        debug.printf("KelvoUsbMiniStk500::%s(..) Blockdauer=%d ms, %d, %d Bytes", method, elapsed(blockStart), done,
                     size);
    }
    SString text;
    outRaw(text.format("³³duration³³Dauer: %0.2f s ", elapsed(start) / 1000.0));
    debug.printf("KelvoUsbMiniStk500::%s(..) Dauer: %d ms", method, elapsed(start));
    return 1;
}

int KelvoUsbMiniStk500::work_writeFlash(SMem* image) { return writeBlocks(image, true); }
int KelvoUsbMiniStk500::work_writeEeprom(SMem* image) { return writeBlocks(image, false); }

int KelvoUsbMiniStk500::readBlocks(SMem* block, int address, int count, bool flash)
{
    const char* method = flash ? "work_readFlash" : "work_readEeprom";
    debug.printf("KelvoUsbMiniStk500::%s(..)", method);
    const int64_t start = STime::getMilliseconds();
    port.purge();
    block->setSize(0);
    if (count < 0 || !cmdLoadAddress(address)) {
        status = statusTimeout;
        return 0;
    }
    int done = 0;
    while (done < count) {
        const int64_t blockStart = STime::getMilliseconds();
        const int n = count - done < blockLimit ? count - done : blockLimit;
        SMem part(0);
        if (!(flash ? cmdReadFlash(part, n) : cmdReadEeprom(part, n)) || isAbortSet())
            break;
        done += n;
        outProgressJob(int(std::ceil(done / (count / 100.0))));
        outStatus(record(flash ? "flash|read|" : "eeprom|read|", done, count));
        debug.printf("KelvoUsbMiniStk500::%s(..) Blockdauer=%d ms teilsize=%d", method, elapsed(blockStart), n);
        block->append(part);
    }
    if (block->getSize() != count) {
        status = statusTimeout;
        return 0;
    }
    SString text;
    outRaw(text.format(flash ? "³³duration³³Dauer: %.02f s" : "³³duration³³Dauer: %0.2f s ", elapsed(start) / 1000.0));
    return 1;
}

int KelvoUsbMiniStk500::work_readFlash(SMem* block, int address, int count)
{
    return readBlocks(block, address, count, true);
}

int KelvoUsbMiniStk500::work_readEeprom(SMem* block, int address, int count)
{
    return readBlocks(block, address, count, false);
}

int KelvoUsbMiniStk500::sumMemory(bool flash, int* sum, int count)
{
    SMem bytes(0);
    if (!cmdLoadAddress(0) || !(flash ? work_readFlash(&bytes, 0, count) : work_readEeprom(&bytes, 0, count)))
        return 0;
    *sum = 0;
    for (int i = 0; i < bytes.getSize(); i++)
        *sum += bytes.getBuffer()[i];
    return 1;
}

int KelvoUsbMiniStk500::readMemory(bool flash, SMem* block, int start, int count)
{
    return flash ? work_readFlash(block, start, count) : work_readEeprom(block, start, count);
}

int KelvoUsbMiniStk500::work_sumFlash(int* sum, int count) { return sumMemory(true, sum, count); }
int KelvoUsbMiniStk500::work_sumEeprom(int* sum, int count) { return sumMemory(false, sum, count); }
