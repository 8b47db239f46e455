// The avrdude runner: checked arguments, temporary files, the run with its time-out, read results.
#include "device/SAvrProgDude.h"

#include <sys/stat.h>

#include <memory>
#include <mutex>

#include "KIV_CONSOLE/SConsolenAgent.h"
#include "KIV_CONSOLE/SConsolenRunlist.h"
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_UTIL/SRegExp.h"
#include "KIV_UTIL/STime.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "TELBO_UTILS/AvrdudeConf.h"
#include "device/SAvrBoardData.h"
#include "device/SComPort.h"
#include "device/SHexFile.h"
#include "timer/STimerEvent.h"

namespace {

// The memories a job may name; avrdude knows them for the classic parts.
const char* const memories[] = {"flash", "eeprom", "fuse", "lfuse", "hfuse", "efuse", "lock", "signature", "calibration"};

// Programmers that talk to a bootloader which cannot erase the chip: it erases each page as it
// writes it, so avrdude must not ask for a chip erase first.
const char* const noChipErase[] = {"wiring"};

bool isListed(const SString& name, const char* const* list, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (name == list[i])
            return true;
    return false;
}

// The programmer ids of avrdude.conf, read once per path.
bool isProgrammerId(const SString& configPath, const SString& id, SString& failure)
{
    static std::mutex mutex;
    static SString loadedPath;
    static AvrdudeConf conf;
    std::lock_guard<std::mutex> lock(mutex);
    if (loadedPath != configPath) {
        if (!conf.load(configPath)) {
            failure = conf.getError();
            return false;
        }
        loadedPath = configPath;
    }
    return conf.isProgrammerId(id);
}

// A text that the runner's command-line split turns back into exactly these arguments.
SString quoteArguments(SStringList& arguments)
{
    SString line;
    for (int i = 0; i < arguments.getCount(); ++i) {
        const SString& argument = arguments.getAt(i);
        if (i > 0)
            line += ' ';
        line += '"';
        int backslashes = 0;
        for (int j = 0; j < argument.getLength(); ++j) {
            char c = argument.getBuffer()[j];
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes count double in front of a quote, which itself is escaped.
            line.appendRepeated("\\", c == '"' ? 2 * backslashes + 1 : backslashes);
            backslashes = 0;
            line += c;
        }
        line.appendRepeated("\\", 2 * backslashes);
        line += '"';
    }
    return line;
}

// Ends the runner's child when the time is up or when it has written nothing for too long.
class Watchdog : public STimerEvent {
public:
    Watchdog(SConsolenAgent& runner, int limitMs, int silenceMs)
        : runner(runner), limitMs(limitMs), silenceMs(silenceMs), start(STime::getMilliseconds())
    {
    }
    void onTimer(int, int, int, int) override
    {
        const int64_t now = STime::getMilliseconds();
        if (expired || silent)
            return;
        expired = now - start >= limitMs;
        silent = !expired && now - runner.getLastOutputTime() >= silenceMs;
        if (expired || silent)
            runner.terminate();
    }
    SConsolenAgent& runner;
    const int limitMs, silenceMs;
    const int64_t start;
    bool expired = false;
    bool silent = false;
};

// The baud rate of a port settings text ("ttyUSB0,115200"); 0 when it names none.
int baudOf(const SString& settings)
{
    const int comma = settings.find(',');
    if (comma < 0)
        return 0;
    SString field = settings.mid(comma + 1);
    const int next = field.find(',');
    if (next >= 0)
        field = field.left(next);
    field.trim();
    const int baud = field.toInt();
    return baud > 0 ? baud : 0;
}

}  // namespace

SAvrProgDude::SAvrProgDude(SAvrBoardData* record)
{
    boardData = record;
    debug.print("SAvrProgDude::SAvrProgDude(..)");
}

SAvrProgDude::~SAvrProgDude()
{
    deinit();
}

void SAvrProgDude::clearOutput()
{
    debug.print("SAvrProgDude::clearOutput(..)");
    errorText = "";
    deinit();
}

void SAvrProgDude::deinit()
{
    debug.print("SAvrProgDude::deinit(..)");
    for (int i = 0; i < tempFiles.getCount(); ++i)
        if (!tempFiles.getAt(i).isEmpty())
            SFileSystem::deleteFile(tempFiles.getAt(i), 0);
    tempFiles.removeAll();
}

int SAvrProgDude::checkedValue(const SString& value, const char* what)
{
    if (value.isEmpty() || value.startsWith("-")) {
        errorText += SString("³³errorDudeValue³³Fehler: Ungültiger Wert für ") + what + ": '" + value + "'\r\n";
        return 0;
    }
    return 1;
}

SString SAvrProgDude::checkedPort()
{
    SString port = boardData->portSettings;
    int comma = port.find(',');
    if (comma >= 0)
        port = port.left(comma);
    port.trim();
    if (!checkedValue(port, "den Anschluss"))
        return SString();
    SRegExp usb;
    if (usb.findOne(port, "/^usb(:[0-9a-f]+)*$/i", 0) == 0)
        return port;
    SString path = port.find('/') >= 0 ? port : SString("/dev/") + port;
    // A serial device or a pseudo-terminal, also behind a link.
    SString real;
    if (char* resolved = realpath(path, nullptr)) {
        real = resolved;
        free(resolved);
    }
    struct stat info;
    bool serial = !real.isEmpty() && stat(real, &info) == 0 && S_ISCHR(info.st_mode) &&
                  (real.startsWith("/dev/tty") || real.startsWith("/dev/pts/") || real.startsWith("/dev/rfcomm"));
    if (!serial) {
        errorText += SString("³³errorDudePort³³Fehler: Der Anschluss '") + port +
                     "³³noSerialPort³³' ist keine serielle Schnittstelle.\r\n";
        return SString();
    }
    return path;
}

SString SAvrProgDude::prepareJob(const SString& key, SMem& value)
{
    debug.print("SAvrProgDude::prepareJob(..)");
    SString op, memory, rest;
    splitJobKey(key, op, memory, rest);
    SString option;
    bool known = op == "read" || op == "write";
    if (!known) {
        errorText += "³³errorInvalidCall³³Fehler: ungültiger Aufruf: ";
    } else if (!isListed(memory, memories, std::size(memories))) {
        errorText += SString("³³errorDudeMemory³³Fehler: Den Speicher '") + memory +
                     "³³unknownMemory³³' kennt der avrdude-Aufruf nicht: ";
    } else {
        SString fileName;
        if (rest == "file") {
            SString given = SString::fromBytes(reinterpret_cast<const char*>(value.getBuffer()), value.getSize());
            if (!SFileFind::exists(given)) {
                errorText += "³³errorFile³³Fehler: Die Datei ";
                errorText += SString("'") + given + "'";
                errorText += SString("³³forJob³³ für den job '") + key + "'";
                errorText += "³³notfound³³wurde nicht gefunden.\r\n";
                return SString();
            }
            // Absolute, so that avrdude in its own folder opens the file we found; a colon
            // would split avrdude's option in the wrong place.
            fileName = SFileSystem::getFullPath(given);
            if (fileName.find(':') >= 0) {
                errorText += SString("³³errorDudeFileName³³Fehler: Der Dateiname '") + given +
                             "³³colonInName³³' enthält einen Doppelpunkt.\r\n";
                return SString();
            }
            tempFiles.add("");
        } else {
            fileName = SFileSystem::getTempFileName("dude", 0);
            if (fileName.isEmpty()) {
                errorText += SString("³³errorTempFile³³Fehler: Es konnte keine Temporäre Datei für den job ") + key +
                             "³³notCreated³³ angelegt werden.\r\n";
                return SString();
            }
            tempFiles.add(fileName);
        }
        const char* format = memory == "flash" || memory == "eeprom" ? ":i" : ":r";
        option = memory + (op == "read" ? ":r:" : ":w:") + fileName + format;
        if (op == "write" && rest != "file") {
            SString fileError;
            if (!SFile::writeFile(fileName, value, &fileError)) {
                option = "";
                errorText += "³³errorDataNotSaved³³Fehler: Daten konnten nicht gespeichert werden.\r\n";
                errorText.append(fileError);
                errorText += "³³newLine³³\r\n";
            }
        }
    }
    errorText.append(key);
    errorText += "³³newLine³³\r\n";
    return option;
}

int SAvrProgDude::analyseJob(const SString& key, SMem& value, int index)
{
    debug.print("SAvrProgDude::analyseJob(..)");
    SString op, memory, rest;
    splitJobKey(key, op, memory, rest);
    if (op != "read" || rest == "file")
        return 1;
    SString path = index < tempFiles.getCount() ? tempFiles.getAt(index) : SString();
    if (path.isEmpty()) {
        errorText += "³³errorFetchData³³Fehler: beim Abholen der Daten.\r\n";
        errorText += "³³mappingTempFiles³³Zuordnung der Temp-Files fehlerhaft.\r\n";
        return 0;
    }
    SString fileError;
    int ok = SFile::readFile(path, value, &fileError);
    if (!ok)
        errorText += "³³errorFetchData³³Fehler: beim Abholen der Daten.\r\n";
    errorText.append(fileError);
    errorText += "³³newLine³³\r\n";
    return ok;
}

int SAvrProgDude::checkedImage(const SString& key, const SMem& value, int& bytes)
{
    SString op, memory, rest;
    splitJobKey(key, op, memory, rest);
    if (memory != "flash" && memory != "eeprom")
        return 1;
    AvrMcuXml& database = boardData->mcuDatabase ? *boardData->mcuDatabase : avrMcuXml;
    const int capacity =
        memory == "flash" ? database.getFlashSize(boardData->mcuName) : database.getEepromSize(boardData->mcuName);
    if (op != "write") {
        bytes += capacity > 0 ? capacity : 0;
        return 1;
    }
    SHexFile hex;
    SMem image;
    const SString text = SString::fromBytes(reinterpret_cast<const char*>(value.getBuffer()), value.getSize());
    if (rest == "file") {
        // A missing file is reported with its job when the option is prepared.
        if (!SFileFind::exists(text))
            return 1;
        if (!hex.read(text, image)) {
            errorText += "³³errorHexFile³³Fehler: Die Datei '" + text + "' ist keine gültige Intel-HEX-Datei: " +
                         hex.getErrorText() + "\r\n";
            return 0;
        }
    } else if (!hex.parse(text, image)) {
        errorText += "³³errorHexData³³Fehler: Die Daten des Jobs '" + key + "' sind kein gültiges Intel-HEX: " +
                     hex.getErrorText() + "\r\n";
        return 0;
    }
    const SString tooLarge = imageTooLarge(memory, image.getSize(), capacity);
    if (!tooLarge.isEmpty()) {
        errorText += tooLarge;
        return 0;
    }
    if (image.getSize() == 0) {
        sendText(nothingToBurn(memory), 2);
        return -1;
    }
    bytes += image.getSize();
    return 1;
}

int SAvrProgDude::run(SConsolenAgent& runner, const SString& program, SStringList& arguments,
                      const SString& folder, int limitMs)
{
    SString line = quoteArguments(arguments);
    debug.print(SString("SAvrProgDude::execute(..) ") + program + " " + line);
    Watchdog watchdog(runner, limitMs, silenceMs);
    watchdog.startTimer(limitMs < 1000 || silenceMs < 1000 ? 100 : 1000, 0, 0, 0);
    int ran = runner.runAndWait(program, line, folder);
    watchdog.stopAllTimers();
    int exitCode = ran ? runner.getExitCode() : -1;
    if (watchdog.expired) {
        SString text;
        text.format("³³errorDudeTimeout³³Fehler: avrdude hat nach %d s nicht geendet und wurde beendet.\r\n",
                    limitMs / 1000);
        errorText += text;
    } else if (watchdog.silent) {
        SString text;
        text.format("³³errorDudeSilent³³Fehler: Zeitüberschreitung: avrdude hat %d s lang nichts gemeldet und wurde "
                    "beendet.\r\n",
                    silenceMs / 1000);
        errorText += text;
    } else if (!ran) {
        errorText += SString("³³errorDudeStart³³Fehler: avrdude konnte nicht ausgeführt werden: ") + program + " " +
                     runner.getLastError() + "\r\n";
    }
    return ran && !watchdog.expired && !watchdog.silent && exitCode == 0;
}

int SAvrProgDude::execute(SMapStringToMem& jobs)
{
    debug.print("SAvrProgDude::execute(..)");
    clearOutput();
    if (!boardData) {
        errorText += "³³errorInitBef1stCall³³Fehler: Vor dem ersten Aufruf von ";
        errorText += "SAvrProgDude::execute(..)";
        errorText += "³³initMustExec³³ muss die Initialisierung durchgeführt werden.\r\n";
        deinit();
        return 0;
    }

    // The record names the folder its board connection found; without one the locator looks.
    const SString& given = boardData->avrdudeFolder;
    SString program = given.isEmpty() ? SFileSystem::findTool("avrdude", "") : given + "/avrdude";
    SString folder = SFileSystem::getDirectory(program);
    SStringList arguments;
    int result = 1;

    AvrMcuXml& database = boardData->mcuDatabase ? *boardData->mcuDatabase : avrMcuXml;
    const SString& mcu = boardData->mcuName;
    if (!checkedValue(mcu, "den Prozessor")) {
        result = 0;
    } else if (!database.init() || !database.findPartByMcu(mcu)->isValid()) {
        errorText += SString("³³errorDudeMcu³³Fehler: Den Prozessor '") + mcu +
                     "³³unknownMcu³³' kennt die MCU-Datenbank nicht.\r\n";
        result = 0;
    }
    const SString& programmer = boardData->programmerName;
    SString confFailure;
    if (!checkedValue(programmer, "den Programmer")) {
        result = 0;
    } else if (!isProgrammerId(configPath, programmer, confFailure)) {
        errorText += SString("³³errorDudeProgrammer³³Fehler: Den Programmer '") + programmer +
                     "³³unknownProgrammer³³' kennt avrdude nicht. " + confFailure + "\r\n";
        result = 0;
    }
    SString port = checkedPort();
    if (port.isEmpty())
        result = 0;
    // A checked serial port is a path, so "/dev/ttyUSB0" is no USB programmer's port.
    const bool usbPort = port.startsWith("usb", 1);
    // avrdude's own default rate is not the one the port was set up for (a bootloader at 115200).
    const int baud = usbPort ? 0 : baudOf(boardData->portSettings);
    if (result) {
        for (const SString& argument : {SString("-p"), mcu, SString("-c"), programmer, SString("-P"), port})
            arguments.add(argument);
        if (baud) {
            arguments.add("-b");
            arguments.add(SString::fromInt(baud));
        }
        if (isListed(programmer, noChipErase, std::size(noChipErase)))
            arguments.add("-D");
    }

    int bytesMoved = 0;
    for (int i = 0; i < jobs.getCount() && result; ++i) {
        const int image = checkedImage(jobs.getKeyAt(i), jobs.getValueAt(i), bytesMoved);
        if (image < 0) {
            // Nothing to burn: no option, and no temporary file to fetch.
            tempFiles.add("");
            continue;
        }
        if (!image) {
            result = 0;
            break;
        }
        SString option = prepareJob(jobs.getKeyAt(i), jobs.getValueAt(i));
        if (option.isEmpty()) {
            result = 0;
            debug.print(errorText);
        } else {
            arguments.add("-U");
            arguments.add(option);
        }
    }

    if (result) {
        if (usbPort)
            arguments.add("-v");
        // The output control's run list, else the output agent, else one of our own.
        std::unique_ptr<SConsolenAgent> own;
        SConsolenAgent* runner = boardData->outputControl;
        if (!runner)
            runner = boardData->outputAgent;
        if (!runner) {
            own = std::make_unique<SConsolenAgent>();
            runner = own.get();
        }
        // avrdude opens the serial port itself: the board connection's channel gives it up for
        // the run and takes it back afterwards, also when the run fails.
        SComPort* held = boardData->serialPort;
        bool handedOver = held && held->isOpen() && !usbPort;
        if (handedOver)
            held->close(0);
        const int limitMs =
            timeoutMs > 0 ? timeoutMs : int(120000 + int64_t(bytesMoved) * 100 * 1000 / (baud ? baud : 19200));
        int ran = run(*runner, program, arguments, folder, limitMs);
        bool reopened = !handedOver || held->open("", nullptr);
        if (!ran) {
            result = 0;
            errorText += "³³errorExecComList³³Fehler: Abarbeitung der Befehlsliste fehlgeschlagen\r\n";
            SString line;
            while (own && own->getLine(line))
                debug.print(line + "\r\n");
        } else {
            for (int j = 0; j < jobs.getCount() && result; ++j) {
                result = analyseJob(jobs.getKeyAt(j), jobs.getValueAt(j), j);
                if (!result)
                    debug.print(errorText);
            }
        }
        if (!reopened) {
            errorText += SString("³³errorDudeReopen³³Fehler: Der Anschluss konnte nach avrdude nicht wieder geöffnet "
                                 "werden: ") +
                         held->errorText + "\r\n";
            result = 0;
        }
    }
    deinit();
    return result;
}
