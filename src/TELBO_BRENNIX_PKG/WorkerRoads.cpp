// Steps the Worker's roads of the maker's programmers share: burn files read, driver settings, read-outs through a driver, the board connection's report, fuse jobs and the command channel's version.
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "TELBO_BRENNIX_PKG/InputFile.h"
#include "TELBO_BRENNIX_PKG/Programmer.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/KelvoUSB.h"
#include "device/ProgrammerCodes.h"
#include "device/SAvrBoard.h"

int Worker::readBurnFile(const SString& file, SMem& image, int memory, ImageFile::Kind* kind)
{
    SString reason;
    if (InputFile::readFile(file, image, &reason, kind))
        return 1;
    outputManager.outText(SString(memory == InputFile::Flash ? "³³errorNoFileAccessFlash³³Fehler: Zugriff auf die Datei '"
                                                             : "³³errorNoFileAccessEeprom³³Fehler: Zugriff auf die Datei '") +
                          file.encodedHtml() + "' fehlgeschlagen.");
    if (!reason.isEmpty())
        outputManager.outText(reason.encodedHtml());
    return 0;
}

int Worker::readBurnFiles(const SString& flashFile, const SString& eepromFile, const SString& fuses,
                          SMapStringToMem& memories, const char* road)
{
    // A named file that is gone fails the burn before the programmer is touched.
    if (!flashFile.isEmpty() && !readBurnFile(flashFile, memories.getOrAdd("flash"), InputFile::Flash))
        return 0;
    if (!eepromFile.isEmpty() && !readBurnFile(eepromFile, memories.getOrAdd("eeprom"), InputFile::Eeprom))
        return 0;
    if (!fuses.isEmpty()) {
        debug.print(SString(road) + "(..) FuseString: " + fuses);
        memories.setAt("fuses", SMem(fuses));
    }
    return 1;
}

void Worker::configureDriver(Programmer& driver, const SString& port, const char* speed, const SString& mcu)
{
    SMapStringToString settings;
    settings.setAt("port", port);
    settings.setAt("comConfig", port + speed);
    if (!mcu.isEmpty())
        settings.setAt("mcu", mcu);
    driver.config(settings);
}

int Worker::readThroughDriver(Programmer& driver, SMem* target, const SString& memory)
{
    // The driver reads as many bytes as the database's current processor has.
    avrMcuXml.setMcu(config.getPriority("mcu"));
    driver.manager = &outputManager;
    SMapStringToMem memories;
    memories.setAt(memory, SMem(0));
    int result = driver.connect();
    if (result)
        result = driver.readData(memories);
    if (result)
        *target = memories.getValueAt(0);
    driver.disconnect();
    return result;
}

void Worker::reportUsbDriver(const SString& port, const char* activeLine)
{
    if (!SAvrBoard::isCp210xInstalled())
        outputManager.outText("³³usbDriverNotInstalled³³USB-Treiber nicht installiert.");
    else if (SAvrBoard::isCp210xActive())
        outputManager.outText(SString(activeLine) +
                              SAvrBoard::getCp210xDriverVersion().encodedHtml() + "), " + "Port: " + port.encodedHtml());
    else
        outputManager.outText(
            "³³usbDriverInactive³³USB-Treiber installiert, aber nicht aktiv.\nÜberprüfen Sie den Anschluß des kelvoUSB.");
}

void Worker::reportBoard(SAvrBoard& board, int ok)
{
    // Both texts are gone after the disconnect.
    if (!ok)
        outputManager.outText(board.errorText.encodedHtml());
    outputManager.outText(board.infoText.encodedHtml());
    board.disconnect();
    outputManager.onOutput();
}

int Worker::connectTarget(SAvrBoard& board, const SString& port, const SString& mcu, SString& found)
{
    board.setOutput(&outputManager, nullptr);
    board.setEventManager(this);
    board.initProg(port, mcu, "avr911", "");
    if (!board.connectProg()) {
        outputManager.outText("³³noTargetConnect³³Es konnte keine Verbindung zum Zielsystem hergestellt werden.");
        return 0;
    }
    board.getMcuName(found);
    outputManager.outText(SString("³³processor³³Prozessor: ") + found.encodedHtml());
    return 1;
}

int Worker::runBurnJobs(SAvrBoard& board, const SString& flashFile, const SString& eepromFile, const SString& fuses)
{
    SMapStringToMem jobs;
    if (!flashFile.isEmpty())
        jobs.setAt("write-flash-file", SMem(flashFile));
    if (!eepromFile.isEmpty())
        jobs.setAt("write-eeprom-file", SMem(eepromFile));
    SMapStringToString pairs;
    if (!fuses.isEmpty())
        pairs.parse(fuses, ";", "=", 1);
    for (int i = 0; i < pairs.getCount(); i++) {
        const int value = pairs.getValueAt(i).toInt();
        debug.print(pairs.getKeyAt(i) + SString().format("=%d", value));
        const char byte = char(value & 0xFF);
        SMem block(0);
        block.append(&byte, 1);
        jobs.setAt("write-" + pairs.getKeyAt(i), block);
    }
    // Nothing to burn is no failure, and no job runs for it.
    return jobs.getCount() > 0 ? board.executeJobs(jobs) : 1;
}

SString Worker::channelVersion(const SString& port, int& opened, const char* search)
{
    KelvoUSB channel;
    SString reply;
    opened = channel.open(port, nullptr, 0);
    if (opened) {
        channel.sendCmd(SString(PROG_CMD_VERSION), &reply);
        channel.close(0);
    }
    debug.print(SString(search) + "(..) answer=" + reply);
    return reply;
}
