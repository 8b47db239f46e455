// The drivers' job queue, its worker thread and the operations the drivers leave to the base.
#include "TELBO_BRENNIX_PKG/Programmer.h"

#include <algorithm>
#include <cstdint>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SNumList.h"
#include "KIV_UTIL/SStringList.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/SAvrProg.h"
#include "device/SComPort.h"

Programmer::~Programmer()
{
    // The derived driver has stopped its work already; this catches a base used alone.
    endBeforeDestruction();
    clearJobs();
}

int Programmer::todo(const char* operation)
{
    debug.printf("TODO Programmer::%s(..)", operation);
    return 0;
}

int Programmer::config(SMapStringToString&) { return todo("config"); }
int Programmer::connect() { return todo("connect"); }
int Programmer::disconnect() { return todo("disconnect"); }
int Programmer::readData(SMapStringToMem&) { return todo("readData"); }
int Programmer::readEEprom(SMem&) { return todo("readEEprom"); }
int Programmer::readFlash(SMem&) { return todo("readFlash"); }
int Programmer::readSignature() { return todo("readSignature"); }
int Programmer::sendCmd(const SString&, SString*) { return todo("sendCmd"); }
int Programmer::setMode(int) { return todo("setMode"); }
int Programmer::testConnection() { return todo("testConnection"); }
int Programmer::writeData(SMapStringToMem&) { return todo("writeData"); }
int Programmer::writeEeprom(SMem&) { return todo("writeEeprom"); }
int Programmer::writeFile(const SString&) { return todo("writeFile"); }
int Programmer::writeFlash(SMem&) { return todo("writeFlash"); }

void Programmer::addJob(const SString& name, const JobData& data)
{
    debug.print(SString("Programmer::addJob(..) job=") + name);
    jobs.emplace_back(name, data);
}

void Programmer::addJob(const SString& name)
{
    addJob(name, JobData());
}

void Programmer::clearJobs()
{
    jobs.clear();
}

void Programmer::abort()
{
    debug.print("Programmer::abort(..)");
    abortFlag = 1;
}

int Programmer::runJobs()
{
    abortFlag = 0;
    // Blocks between the messages it dispatches until the job thread has ended.
    if (!startAndWait()) {
        status = statusNoThread;
        return 0;
    }
    // The loop reports an abort it honoured (statusAborted); one that came after the last
    // job finds the work done.
    takeAbort();
    return 1;
}

void Programmer::reportWrongChip(const SString& expected, const SString& signature)
{
    SString chip(expected), sig(signature);
    chip.encodeHtml();
    sig.encodeHtml();
    outError(SString("³³wrongChip³³Der Zielchip ist kein ") + chip + " (Signatur " + sig + ").");
}

void Programmer::reportJobDone(int i, int count)
{
    outProgressTotal(int((i + 1) / (count / 100.0)));
    outProgressJob(100);
}

void Programmer::reportAbort()
{
    outError("³³userAbort³³Abbruch durch Nutzer");
    status = statusAborted;
}

void Programmer::takeSettings(SMapStringToString& settings, SComPortSettings& portSettings)
{
    mcuName = "";
    for (int i = 0; i < settings.getCount(); i++) {
        const SString& key = settings.getKeyAt(i);
        const SString& value = settings.getValueAt(i);
        if (key == "port")
            portName = value;
        else if (key == "mcu")
            mcuName = value;
        else if (key == "comConfig")
            portSettings.fromString(value);
    }
}

int Programmer::openPort(SComPort& port)
{
    if (portName.isEmpty()) {
        debug.print("Fehler: Es wurde noch kein Port eingestellt.");
        outError("³³noPortSet³³Es wurde noch kein Port eingestellt.");
        return 0;
    }
    if (!port.open(portName, nullptr)) {
        debug.print(SString("Fehler: ") + port.errorText + ".");
        SString text = port.errorText;
        text.encodeHtml();
        outError(text);
        port.errorText = "";
        return 0;
    }
    return 1;
}

int Programmer::selectorOf(const SString& name)
{
    if (name == "lfuse" || name == "fuse")
        return '1';
    if (name == "hfuse")
        return '2';
    if (name == "efuse")
        return '3';
    if (name == "lock")
        return 'L';
    return 0;
}

const char* Programmer::fuseNameOf(int selector)
{
    switch (selector) {
    case '1': return "lfuse";
    case '2': return "hfuse";
    case '3': return "efuse";
    case 'L': return "lock";
    default: return "";
    }
}

SString Programmer::record(const char* prefix, int done, int all)
{
    SString text;
    text.format("%s%d|%d", prefix, done, all);
    return text;
}

int Programmer::fuseIndex(int selector)
{
    return selector == '1' ? 0 : selector == '2' ? 1 : selector == '3' ? 2 : 3;
}

int Programmer::fuseBurnt(int selector, int value, int ok, int readBack)
{
    const char* name = fuseNameOf(selector);
    const int bits = fuseBits[fuseIndex(selector)];
    if (ok && (readBack & bits) != (value & bits)) {
        outStatus(SString(name) + "|error");
        outError(SString().format("³³fuseVerifyError³³%s: geschrieben 0x%02X, gelesen 0x%02X.", name, value & 0xFF,
                                  readBack & 0xFF));
        status = statusChecksum;
        return 0;
    }
    outStatus(SString(name) + (ok ? "|ok" : "|error"));
    return ok;
}

void Programmer::queueFuseBurn(const SString& name, int value)
{
    const int selector = selectorOf(name);
    if (!selector)
        return;
    fuseBits[fuseIndex(selector)] = uint8_t(avrMcuXml.getUsedBits(fuseNameOf(selector), mcuName));
    JobData burn;
    burn.byte = value & 0xFF;
    burn.argument = selector;
    addJob("burnFuseLock", burn);
}

namespace {

// A fuse byte as a fuse text writes it: "0x" and two hexadecimal digits, either case; -1 for
// anything else, which would otherwise burn as 0x00.
int fuseByte(const SString& text)
{
    if (text.getLength() != 4 || text.getAt(0) != '0' || (text.getAt(1) | 0x20) != 'x')
        return -1;
    int value = 0;
    for (int i = 2; i < 4; i++) {
        const int c = text.getAt(i) | 0x20;
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

int Programmer::queueWriteJobs(SMapStringToMem& data, const char* flashVerify)
{
    // Everything is checked before anything is queued: a burn that cannot be done whole sends nothing.
    SStringList fuseNames;
    SNumList fuseValues;
    for (int i = 0; i < data.getCount(); i++) {
        const SString& key = data.getKeyAt(i);
        const SMem& block = data.getValueAt(i);
        if (key == "flash" || key == "eeprom") {
            const SString tooLarge = SAvrProg::imageTooLarge(
                key, block.getSize(), key == "flash" ? avrMcuXml.getFlashSize(mcuName) : avrMcuXml.getEepromSize(mcuName));
            if (!tooLarge.isEmpty()) {
                outError(tooLarge);
                return 0;
            }
        } else if (key == "fuses") {
            SString fuses = SString::fromBytes(reinterpret_cast<const char*>(block.getBuffer()), block.getSize());
            debug.print(SString(className()) + "::writeData(..) fuseString=" + fuses);
            while (!fuses.isEmpty()) {
                SString value = fuses.cutToken(";");
                SString name = value.cutToken("=");
                name.trim();
                value.trim();
                if (name.isEmpty() && value.isEmpty())
                    continue;
                const int byte = fuseByte(value);
                if (byte < 0) {
                    name.encodeHtml();
                    value.encodeHtml();
                    outError(SString("³³errorFuseValue³³Ungültiger Wert für ") + name + ": '" + value +
                             "' (erwartet: 0x und zwei Hexadezimalziffern).");
                    return 0;
                }
                fuseNames.add(name);
                fuseValues.add(byte);
            }
        }
    }
    addJob("enterPM");
    // The flash write erases the chip: it comes first, so that it wipes nothing written before it.
    for (int pass = 0; pass < 2; pass++) {
        for (int i = 0; i < data.getCount(); i++) {
            const SString& key = data.getKeyAt(i);
            SMem& block = data.getValueAt(i);
            if ((key == "flash") != (pass == 0) || block.getSize() == 0)
                continue;
            SString text;
            JobData image;
            image.image = &block;
            image.argument = block.getSize();
            if (key == "flash") {
                outText(text.format("³³writeFlash³³schreibe Flash: %d Bytes", block.getSize()));
                addJob("writeFlash", image);
                addJob(flashVerify, image);
            } else if (key == "eeprom") {
                outText(text.format("³³writeEeprom³³schreibe EEPROM: %d Bytes", block.getSize()));
                addJob("writeEeprom", image);
                addJob("verifyEepromSum", image);
            } else if (key == "fuses") {
                for (int f = 0; f < fuseNames.getCount(); f++)
                    queueFuseBurn(fuseNames.getAt(f), fuseValues.getAt(f));
            } else {
                debug.print(SString("Unbekannter Memorytyp '") + key + "'.");
            }
        }
    }
    addJob("leavePM");
    debug.print(SString(className()) + "::writeData(..) starte Verarbeitung");
    return 1;
}

void Programmer::queueReadJobs(SMapStringToMem& data)
{
    addJob("enterPM");
    for (int i = 0; i < data.getCount(); i++) {
        const SString& key = data.getKeyAt(i);
        JobData read;
        read.image = &data.getValueAt(i);
        if (key == "flash") {
            outRaw("³³readFlash³³lese Flash ...");
            read.argument = avrMcuXml.getFlashSize("");
            addJob("readFlash", read);
        } else if (key == "eeprom") {
            outRaw("³³readEeprom³³lese EEPROM ...");
            read.argument = avrMcuXml.getEepromSize("");
            addJob("readEeprom", read);
        } else {
            debug.print(SString("Unbekannter Memorytyp '") + key + "'.");
        }
    }
    addJob("leavePM");
}

int Programmer::runAndClear()
{
    int result = runJobs();
    if (status != statusOk)
        result = 0;
    clearJobs();
    return result;
}

int Programmer::runJob(const SString& name, const JobData& data, int& known)
{
    SMem* image = data.image;
    SString* text = data.text;
    if (name == "enterPM")
        return enterProgrammingMode();
    if (name == "leavePM")
        return leaveProgrammingMode();
    if (name == "readSignature")
        return readSignatureText(*text);
    if (name == "readVersion")
        return readVersionText(*text);
    if (name == "writeFlash" || name == "writeEeprom")
        return writeMemory(name == "writeFlash", *image);
    if (name == "verifyFlashSum")
        return verifySum(image, true);
    if (name == "verifyEepromSum")
        return verifyEeprom(image);
    if (name == "verifyFlashRead")
        return verifyRead(image);
    if (name == "readFuseLock")
        return readFuseText(*text);
    if (name == "readCalibration")
        return readCalibrationText(*text);
    if (name == "burnFuseLock")
        return burnFuse(data.argument, data.byte);
    if (name == "readFlash" || name == "readEeprom")
        return readMemory(name == "readFlash", image, 0, data.argument);
    known = 0;
    return 0;
}

int Programmer::fuseReadRun(SMapStringToMem& fuses, bool fixedOrder)
{
    SString letters, index;
    int calibrationCount = 0;
    for (int i = 0; i < fuses.getCount(); i++) {
        const SString& key = fuses.getKeyAt(i);
        const int size = fuses.getValueAt(i).getSize();
        if (const int selector = selectorOf(key))
            letters += char(selector);
        else if (key == "calibration")
            calibrationCount = size;
        debug.printf("%s::readFuseLock(..) %s: %d", className(), static_cast<const char*>(key), size);
    }
    SString values = letters;
    if (!letters.isEmpty()) {
        addJob("enterPM");
        JobData read;
        read.text = &values;
        read.argument = letters.getLength();
        addJob("readFuseLock", read);
        if (calibrationCount > 0) {
            for (int i = 0; i < calibrationCount; i++)
                index += SString::fromInt(i);
            read.text = &index;
            read.argument = index.getLength();
            addJob("readCalibration", read);
        }
        addJob("leavePM");
    }
    // A failed run leaves the blocks as they were: its texts hold no values.
    const int ok = runJobs() && status == statusOk;
    if (ok) {
        // The order in which the values came, one letter each.
        SString order;
        for (const char* l = fixedOrder ? "123L" : letters.getBuffer(); *l; l++)
            if (!fixedOrder || letters.find(*l) >= 0)
                order += *l;
        int byLetter[256] = {};
        for (int i = 0; i < order.getLength(); i++)
            byLetter[order.getAt(i) & 0xFF] = values.cutToken(" ").toInt();
        for (int i = 0; i < fuses.getCount(); i++) {
            SMem& block = fuses.getValueAt(i);
            const int selector = selectorOf(fuses.getKeyAt(i));
            if (calibrationCount > 0 && fuses.getKeyAt(i) == "calibration") {
                for (int b = 0; b < calibrationCount; b++)
                    block.setAt(b, char(index.cutToken(" ").toInt()));
            } else if (selector && block.getSize() > 0) {
                block.setAt(0, char(byLetter[selector]));
            }
        }
    }
    clearJobs();
    return ok;
}

int Programmer::fuseBurnRun(SMapStringToMem& fuses, const char* okLine)
{
    addJob("enterPM");
    for (int i = 0; i < fuses.getCount(); i++)
        queueFuseBurn(fuses.getKeyAt(i), fuses.getValueAt(i).getAt(0));
    addJob("leavePM");
    // A byte that did not burn fails the run: its time-out or failed check is the result.
    const int ok = runJobs() && status == statusOk;
    if (ok)
        debug.print(okLine);
    clearJobs();
    return ok;
}

int Programmer::signatureRun(bool programmingMode)
{
    SString signature;
    JobData read;
    read.text = &signature;
    if (programmingMode)
        addJob("enterPM");
    addJob("readSignature", read);
    if (programmingMode)
        addJob("leavePM");
    int result = 0;
    if (runJobs() && status == statusOk && signature.getLength() == 8)
        result = signature.toInt();
    else
        debug.print("Die Signatur konnte nicht gelesen werden");
    clearJobs();
    return result;
}

SString Programmer::versionRun()
{
    SString version;
    JobData read;
    read.text = &version;
    addJob("readVersion", read);
    if (runJobs()) {
        if (version.isEmpty())
            debug.printf("%s::readVersion(..) Die Version konnte nicht gelesen werden.", className());
        debug.print(SString(className()) + "::readVersion(..) ver=" + version);
    }
    clearJobs();
    return version;
}

const char* Programmer::jobErrorLine(const SString& name)
{
    static const struct {
        const char* job;
        const char* line;
    } lines[] = {
        {"enterPM", "³³timeOutStartProgMode³³Timeout beim Starten des Programmiermodus."},
        {"leavePM", "³³timeOutLeaveProgMode³³Timeout beim Beenden des Programmiermodus."},
        {"readSignature", "³³timeOutReadSig³³Timeout beim Lesen der Signatur."},
        {"readVersion", "³³timeOutReadVer³³Timeout beim Lesen der Versionsnummer."},
        {"writeFlash", "³³timeOutWriteFlash³³Timeout beim Schreiben des Flash."},
        {"writeEeprom", "³³timeoutWriteEeprom³³Timeout beim Schreiben des EEPROM."},
        {"readFuseLock", "³³timeOutReadFuses³³Timeout beim Lesen der Fuse-Bits."},
        {"readCalibration", "³³timeOutReadCalibration³³Timeout beim Lesen des Calibration-Bytes."},
        {"burnFuseLock", "³³timeOutWriteFuses³³Timeout beim Schreiben der Fuse-Bits."},
        {"readFlash", "³³timeOutReadFlash³³Timeout beim Lesen des Flash."},
        {"readEeprom", "³³timeOutReadEeprom³³Timeout beim Lesen des EEPROM."},
    };
    for (const auto& l : lines)
        if (name == l.job)
            return l.line;
    return nullptr;
}

void Programmer::onWorkThread()
{
    debug.printf("%s::onWorkThread(..)", className());
    status = statusOk;
    outProgressTotal(0);
    outProgressJob(0);
    const int count = getJobCount();
    bool programming = false;
    bool failed = false;
    for (int i = 0; i < count && !failed; i++) {
        if (takeAbort()) {
            reportAbort();
            failed = true;
            break;
        }
        const SString name = jobs[size_t(i)].first;
        int known = 1;
        if (runJob(name, jobs[size_t(i)].second, known)) {
            programming = name == "enterPM" || (programming && name != "leavePM");
            reportJobDone(i, count);
            continue;
        }
        failed = true;
        if (takeAbort()) {
            // A handler stopped for the abort: no time-out happened.
            reportAbort();
            continue;
        }
        const char* line = known ? jobErrorLine(name) : nullptr;
        if (line)
            outError(line);
        if (status == statusOk)
            status = statusTimeout;
    }
    // A failed run must not leave the target held in programming mode; the run keeps the
    // status of its failure.
    if (failed && programming) {
        const int failure = status;
        leaveProgrammingMode();
        status = failure;
    }
}

namespace {

int imageSum(const SMem& image)
{
    int sum = 0;
    for (int i = 0; i < image.getSize(); i++)
        sum += image.getBuffer()[i];
    return sum;
}

SString differenceText(int position)
{
    return SString("³³byteDifference³³Unterschied bei Byte ") + SString::fromInt(position, 1);
}

}  // namespace

int Programmer::verifySum(SMem* image, bool flash)
{
    const int n = image->getSize();
    outStatus(record(flash ? "flash|verify|" : "eeprom|verify|", n, n));
    const int sum1 = imageSum(*image);
    int sum2 = 0;
    const int ok = sumMemory(flash, &sum2, n);
    debug.printf("%s::onWorkThread(..) sum1=%d, sum2=%d", className(), sum1, sum2);
    if (!ok) {
        if (!isAbortSet())
            outError(checksumTimeoutText());
        return 0;
    }
    if (sum1 == sum2) {
        outStatus(record(flash ? "flash|ok|" : "eeprom|ok|", n, n));
        return 1;
    }
    outStatus(record(flash ? "flash|Fehler|" : "eeprom|Fehler|", n, n));
    outError("³³checkSumError³³Die Prüfsumme der gebrannten Daten stimmt nicht überein.");
    status = statusChecksum;
    if (!flash)
        return 0;
    outRaw("³³readFlashError³³lese Flash, um Fehler zu ermitteln");
    SMem back(0);
    readMemory(true, &back, 0, n);
    status = statusChecksum;
    compareImages(*image, back);
    return 0;
}

int Programmer::compareImages(const SMem& image, const SMem& back)
{
    const int n = image.getSize();
    if (back.getSize() != n) {
        outError(SString().format(
            "³³dataLength³³Original- und gelesene Daten haben unterschiedliche Längen. (org: %d, read: %d)", n,
            back.getSize()));
        return 0;
    }
    int lines = 0;
    for (int i = 0; i < n && lines < 21; i++) {
        if (image.getBuffer()[i] == back.getBuffer()[i])
            continue;
        outError(differenceText(i) +
                 SString().format(" (org: 0x%0X != read: 0x%0X)", image.getBuffer()[i], back.getBuffer()[i]));
        lines++;
    }
    return lines == 0;
}

int Programmer::verifyBytes(SMem* image, bool flash)
{
    const int n = image->getSize();
    outStatus(record(flash ? "flash|verify|" : "eeprom|verify|", n, n));
    SMem back(0);
    // A failed read puts out its own error line.
    if (!readMemory(flash, &back, 0, n))
        return 0;
    if (back.getSize() == n && std::equal(back.getBuffer(), back.getBuffer() + n, image->getBuffer())) {
        outStatus(record(flash ? "flash|ok|" : "eeprom|ok|", n, n));
        return 1;
    }
    outStatus(record(flash ? "flash|Fehler|" : "eeprom|Fehler|", n, n));
    outError("³³verifyError³³Die gelesenen Daten stimmen nicht mit den gebrannten überein.");
    compareImages(*image, back);
    status = statusChecksum;
    return 0;
}

int Programmer::verifyRead(SMem* image)
{
    const int n = image->getSize();
    SMem back(0);
    if (!readMemory(true, &back, 0, n))
        return 0;
    if (back.getSize() != n) {
        outRaw("³³dataLength³³Original- und gelesene Daten haben unterschiedliche Längen.");
        return 0;
    }
    for (int i = 0; i < n; i++) {
        if (image->getBuffer()[i] != back.getBuffer()[i]) {
            outRaw(differenceText(i) + " ");
            // A difference is no time-out: it has the checksum's code.
            status = statusChecksum;
            return 0;
        }
    }
    return 1;
}
