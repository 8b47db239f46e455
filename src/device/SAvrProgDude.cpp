// The avrdude runner: checked arguments, temporary files, the run with its time-out, read results.
#include "device/SAvrProgDude.h"

#include <memory>

#include "KIV_CONSOLE/SConsolenAgent.h"
#include "KIV_CONSOLE/SConsolenRunlist.h"
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "device/DudeCommand.h"
#include "device/SAvrBoardData.h"
#include "device/SComPort.h"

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

    for (int i = 0; i < jobs.getCount() && result; ++i) {
        SString option = prepareJob(jobs.getKeyAt(i), jobs.getValueAt(i));
        if (option.isEmpty()) {
            result = 0;
            debug.print(errorText);
        } else {
            command.add("-U");
            command.add(option);
        }
    }

    bool usbPort = DudeCommand::isUsbPort(port);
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
        int ran = command.run(*runner, program, folder, timeoutMs);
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
