// The avrdude runner: checked arguments, temporary files, the run with its time-out, read results.
#include "device/SAvrProgDude.h"

#include <cstdint>
#include <memory>

#include "KIV_CONSOLE/SConsolenAgent.h"
#include "KIV_CONSOLE/SConsolenRunlist.h"
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/DudeCommand.h"
#include "device/SAvrBoardData.h"
#include "device/SComPort.h"
#include "device/SHexFile.h"

namespace {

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

SString SAvrProgDude::prepareJob(const SString& key, SMem& value)
{
    debug.print("SAvrProgDude::prepareJob(..)");
    SString op, memory, rest;
    splitJobKey(key, op, memory, rest);
    SString option;
    bool known = op == "read" || op == "write";
    DudeCommand check;
    if (!known) {
        errorText += "³³errorInvalidCall³³Fehler: ungültiger Aufruf: ";
    } else if (!check.checkMemory(memory)) {
        errorText += check.errorText;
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
            // Absolute, so that avrdude in its own folder opens the file we found.
            fileName = SFileSystem::getFullPath(given);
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
        const char* format = memory == "flash" || memory == "eeprom" ? "i" : "r";
        if (!check.addFile(memory, op == "read" ? 'r' : 'w', fileName, format)) {
            errorText += check.errorText;
            return SString();
        }
        option = check.arguments.getAt(1);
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
            errorText += notIntelHex(text, hex.getErrorText());
            return 0;
        }
    } else if (!hex.parse(text, image)) {
        errorText += "³³errorHexData³³Fehler: Die Daten des Jobs '" + key + "' sind kein gültiges Intel-HEX: " +
                     hex.getErrorText() + "\r\n";
        return 0;
    }
    const SString tooLarge = imageTooLarge(memory, image.getSize(), capacity);
    if (!tooLarge.isEmpty()) {
        errorText += "Fehler: " + tooLarge + "\r\n";
        return 0;
    }
    if (image.getSize() == 0) {
        sendText(nothingToBurn(memory), 2);
        return -1;
    }
    bytes += image.getSize();
    return 1;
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
    DudeCommand command;
    command.configPath = configPath;
    command.database = boardData->mcuDatabase;
    SString port = boardData->portSettings;
    int comma = port.find(',');
    if (comma >= 0)
        port = port.left(comma);
    port.trim();
    int result = command.setHead(boardData->mcuName, boardData->programmerName, port);
    errorText += command.errorText;
    command.errorText = "";
    bool usbPort = DudeCommand::isUsbPort(port);
    // avrdude's own default rate is not the one the port was set up for (a bootloader at 115200).
    const int baud = usbPort ? 0 : baudOf(boardData->portSettings);
    if (result && baud) {
        command.add("-b");
        command.add(SString::fromInt(baud));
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
            command.add("-U");
            command.add(option);
        }
    }

    if (result) {
        if (usbPort)
            command.add("-v");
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
        debug.print(SString("SAvrProgDude::execute(..) ") + program + " " + command.getCommandLine());
        const int limitMs = timeoutMs > 0 ? timeoutMs : DudeCommand::timeLimitMs(bytesMoved, baud);
        command.silenceMs = silenceMs;
        int ran = command.run(*runner, program, folder, limitMs);
        errorText += command.errorText;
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
