// The board connection: programmer connect and probe, command-channel modes and job runs.
#include "device/SAvrBoard.h"

#include <cerrno>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_UTIL/SError.h"
#include "StreamReceiver/Receiver.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/KelvoUSB.h"
#include "device/ProgrammerCodes.h"
#include "device/SAvrBoardInternal.h"
#include "device/SAvrProg.h"
#include "device/SAvrProg911.h"
#include "device/SAvrProgControl.h"
#include "device/SAvrProgDude.h"
#include "device/SGiveio.h"
#include "gui/SApplicationBasic.h"
#include "platform/WinTypes.h"

namespace avrBoard {

SString portOf(const SString& settings)
{
    const int comma = settings.find(',');
    return comma < 0 ? settings : settings.left(comma);
}

SString afterComma(const SString& entry)
{
    const int comma = entry.find(',');
    return comma < 0 ? SString("") : entry.mid(comma + 1);
}

int isSerialSettings(const SString& settings)
{
    return SComPortSettings::isPortName(portOf(settings));
}

SString normalSettings(const SString& settings)
{
    if (!isSerialSettings(settings)) {
        SString text = settings;
        return text.toUpper();
    }
    SString rest = settings.mid(portOf(settings).getLength());
    return portOf(settings) + rest.toUpper();
}

SString avrdudeFolder(const SString& toolChainBin)
{
    return SFileSystem::getDirectory(SFileSystem::findTool("avrdude", toolChainBin));
}

void errorBox(const SString& text)
{
    error.show(text, 0, "Fehler !", MB_ICONERROR);
}

void takePortError(SString& errorText, SComPort& port)
{
    errorText += "Fehler: " + port.errorText + "\r\n";
    port.errorText = "";
}

}  // namespace avrBoard

using namespace avrBoard;

SAvrBoard::SAvrBoard() = default;

SAvrBoard::~SAvrBoard()
{
    if (giveioFlag)
        SGiveio().stop();
    disconnect();
}

void SAvrBoard::setOutput(SConsolenAgent* agent, SConsolenRunlist* control)
{
    boardData.outputAgent = agent;
    boardData.outputControl = control;
}

void SAvrBoard::setEventManager(SEventManager* events)
{
    boardData.eventManager = events;
}

void SAvrBoard::clearTexts()
{
    errorText = "";
    infoText = "";
}

int SAvrBoard::isConnectedProg()
{
    clearTexts();
    const int connected = connectStack.getCount() > 0 ? 1 : 0;
    debug.printf("SAvrBoard::isConnectedProg(..) = %d", connected);
    return connected;
}

void SAvrBoard::setDriver(SAvrProg* driver)
{
    delete prog;
    prog = driver;
}

int SAvrBoard::initProg(const SString& port, const SString& mcu, const SString& programmer, const SString& dudePath)
{
    boardData.serialPort = &serialPort;
    boardData.mcuDatabase = &avrMcuXml;
    clearTexts();
    if (connectStack.getCount() > 0) {
        errorBox("³³errorProgrammerSettings³³Fehler: Änderungen an den Programmer-Einstellungen sind nicht möglich "
                 "solange der Programmer verbunden ist.\r\n");
        return 0;
    }
    int ok = 1;
    if (port.isEmpty()) {
        errorText += "³³errorPassPort³³Fehler: Sie müssen einen Port übergeben.\r\n";
        ok = 0;
    } else {
        SString settings = port;
        if (isSerialSettings(settings) && settings.find(',') < 0)
            settings += ",19200";
        boardData.portSettings = normalSettings(settings);
    }
    if (mcu.isEmpty()) {
        errorText += "³³errorPassMcu³³Fehler: Sie müssen einen Prozessor übergeben.\r\n";
        ok = 0;
    } else {
        boardData.mcuName = mcu;
        if (!avrMcuXml.setMcu(mcu))
            ok = 0;
    }
    if (programmer.isEmpty()) {
        errorText += "³³errorPassProgrammer³³Fehler: Sie müssen einen Programmer übergeben.\r\n";
        progType = ProgNone;
        ok = 0;
    } else {
        SString name = programmer;
        boardData.programmerName = name.toLower();
        if (name == "avr910")
            progType = ProgAvr910;
        else if (name == "avr911")
            progType = ProgAvr911;
        else if (name == "kelvocontrol")
            progType = ProgControl;
        else if (name == "unknown")
            progType = ProgNone;
        else
            progType = ProgDude;
    }
    // avrdude is the one on PATH, never a copy of our own.
    boardData.avrdudeFolder = dudePath.isEmpty() ? avrdudeFolder("") : dudePath;
    if (!ok)
        debug.print("######## FEHLER SAvrBoard::initProg(..) " + errorText);
    return ok;
}

int SAvrBoard::connectProg()
{
    clearTexts();
    if (progType == ProgNone) {
        setDriver(new SAvrProg(&boardData));
        connectStack.add("prog,unknown");
        return 1;
    }
    const SString& settings = boardData.portSettings;
    int ok = 0;
    if (isSerialSettings(settings))
        ok = connectProgCom();
    else if (settings.startsWith("LPT", 1))
        ok = connectParallel();
    else if (settings.startsWith("usb", 1))
        ok = connectUsb();
    else
        errorText += "³³errorUnknownProgPort³³Fehler: Unbekannter Programmer-Port: " + settings + "\r\n";
    if (ok) {
        connectStack.add(progType != ProgNone ? "prog," + settings : SString("prog,unknown"));
        return 1;
    }
    errorText += "³³errorNoConnec³³Fehler: Es konnte keine Verbindung mit den aktuellen Einstellungen hergestellt "
                 "werden.\r\n";
    errorText += "\tProcessor: " + boardData.mcuName + "; Port: " + settings + "; Programmer: " +
                 boardData.programmerName + "\r\n";
    debug.print(errorText);
    return 0;
}

int SAvrBoard::connectParallel()
{
    channelKind = ChannelPlain;
    if (connectStack.getCount() > 0)
        return 1;
    if (!prog)
        setDriver(new SAvrProgDude(&boardData));
    if (!checkGiveio())
        return 0;
    // avrdude 7.1 has no programmer of that name.
    if (boardData.programmerName == "sp12") {
        errorText += sp12Unsupported() + "\r\n";
        return 0;
    }
    SString signature;
    const int ok = readSignature(signature);
    if (!ok)
        return 0;
    debug.print("Signatur: " + signature + "'");
    SString name;
    getMcuBySignature(signature, name);
    debug.print("MCU: '" + name + "'");
    infoText = "³³foundProcessor³³Es wurde ein angeschlossener Prozessor mit der Signatur 0x" + signature +
               "³³newLine³³gefunden.\r\n";
    if (!name.isEmpty() && name != boardData.mcuName)
        infoText += "³³setProcessor³³Der angegebene Prozessor '" + boardData.mcuName +
                    "'³³doesNotMatch³³stimmt nicht mit dem gefundenen '" + name + "'³³newLine³³überein.\r\n";
    debug.print(infoText);
    return 1;
}

int SAvrBoard::connectUsb()
{
    channelKind = ChannelPlain;
    if (connectStack.getCount() > 0)
        return 1;
    if (!prog)
        setDriver(new SAvrProgDude(&boardData));
    infoText += "³³usbPortChosen³³USB-Port wurde ausgewählt.\r\n";
    return 1;
}

int SAvrBoard::connectProgCom()
{
    if (connectStack.getCount() > 0) {
        debug.print("SAvrBoard::connectProgCom(..) Verbindung ändern");
        serialPort.purge();
        return serialPort.configure(boardData.portSettings);
    }
    debug.print("SAvrBoard::connectProgCom(..) neu Verbinden");
    progType = ProgNone;
    channelKind = ChannelPlain;
    serialPort.settings.fromString(boardData.portSettings);
    int open = serialPort.open("", nullptr);
    if (!open)
        takePortError(errorText, serialPort);

    const SString& name = boardData.programmerName;
    if (open && (name == "avr910" || name == "avr911")) {
        SString answer;
        serialPort.purge();
        // The command channel answers with one line ended by LF.
        if (sendKelvoCmd(SString(char(PROG_CMD_VERSION))) && serialPort.read(answer, 500, SString("\n")) &&
            answer.find(PROG_CHANNEL_NAME) >= 0) {
            channelKind = ChannelKelvoUsb;
            progType = ProgAvr911;
            debug.print("KelvoUSB gefunden");
        } else {
            const int kind = probeAvr910();
            if (kind < 0) {
                takePortError(errorText, serialPort);
                serialPort.close(0);
                open = 0;
            } else {
                progType = kind;
            }
        }
    } else if (open && name == "kelvocontrol") {
        progType = ProgControl;
        channelKind = ChannelControl;
    }

    if (!open) {
        setDriver(nullptr);
        serialPort.close(0);
        return 0;
    }
    if (progType == ProgAvr910 || progType == ProgAvr911)
        setDriver(new SAvrProg911(&boardData));
    else if (progType == ProgControl)
        setDriver(new SAvrProgControl(&boardData));
    else
        setDriver(new SAvrProgDude(&boardData));
    return 1;
}

int SAvrBoard::probeAvr910()
{
    SString answer;
    serialPort.purge();
    if (!serialPort.writeByte(AVR910_IDENTIFY))
        return -1;
    if (!serialPort.read(answer, 500, AVR910_PROGRAMMER_ID_LENGTH) || answer != AVR910_PROGRAMMER_ID)
        return ProgNone;
    serialPort.purge();
    if (serialPort.writeByte(AVR910_BLOCK_SUPPORT) && serialPort.read(answer, 500, 1) &&
        answer == SString(char(AVR910_YES))) {
        // The block size, which the driver asks for itself.
        serialPort.read(answer, 200, 2);
        return ProgAvr911;
    }
    return ProgAvr910;
}

void SAvrBoard::disconnect()
{
    clearTexts();
    serialPort.close(0);
    serialPort.purge();
    connectStack.removeAll();
    channelKind = ChannelPlain;
    progType = ProgNone;
    setDriver(nullptr);
}

int SAvrBoard::disconnectProg()
{
    if (connectStack.getCount() == 0) {
        errorText += "³³errorDisconnectBoard³³Fehler: Verbindung zum Board konnte nicht getrennt werden, da sie "
                     "nicht besteht.\r\n";
        return 0;
    }
    const SString top = connectStack.getAt(connectStack.getCount() - 1);
    if (portOf(top) != "prog") {
        errorText += "³³errorDisconnectProg³³Fehler: SAvrBoard::disconnectProg(..) disconnectProg(..) aufgerufen "
                     "ohne zugehöriges connectProg(..).\r\nconnectStack:\r\n" + connectStack.join("\r\n    ");
        return 0;
    }
    connectStack.removeAt(connectStack.getCount() - 1);
    if (connectStack.getCount() == 0) {
        serialPort.close(0);
        return 1;
    }
    const SString settings = afterComma(top);
    return isSerialSettings(settings) ? givePortBack(portOf(settings)) : 1;
}

int SAvrBoard::sendKelvoCmd(const SString& command)
{
    return serialPort.write(KelvoUSB::frame(command));
}

int SAvrBoard::channelCommand(char letter, int timeoutMs, SString& answer)
{
    const int rawBefore = serialPort.setRawMode(1);
    int result = 1;
    if (channelKind == ChannelKelvoUsb)
        result = sendKelvoCmd(SString(letter)) && serialPort.read(answer, timeoutMs, SString("\n"));
    serialPort.setRawMode(rawBefore);
    return result;
}

int SAvrBoard::modeCommand(char letter, const char* debugName)
{
    if (!isConnectedProg())
        return 1;
    SString answer;
    const int result = channelCommand(letter, 200, answer);
    if (debugName && channelKind == ChannelKelvoUsb)
        debug.print(SString(debugName) + answer);
    return result;
}

int SAvrBoard::modeProg()
{
    return modeCommand(PROG_CMD_PROGRAMMING, nullptr);
}

int SAvrBoard::modeQuiet()
{
    return modeCommand(PROG_CMD_QUIET, "SAvrBoard::modeQuiet(..) out:");
}

int SAvrBoard::modeRS232()
{
    return modeCommand(PROG_CMD_DATA, "SAvrBoard::modeRS232(..) out:");
}

void SAvrBoard::powerOnOff(int on)
{
    if (!isConnectedProg())
        return;
    if (channelKind == ChannelKelvoUsb) {
        serialPort.purge();
        SString answer;
        channelCommand(on ? PROG_CMD_POWER_ON : PROG_CMD_POWER_OFF, 1000, answer);
        debug.print("SAvrBoard::powerOnOff(..) out:" + answer);
    } else if (boardData.portSettings.startsWith("LPT") && boardData.programmerName == "sp12") {
        SGiveio().writeLpt(portOf(boardData.portSettings), on ? 127 : 0);
    }
}

int SAvrBoard::executeJobs(SMapStringToMem& jobs)
{
    if (!prog)
        return 0;
    // A data connection on a port of its own holds the channel: the programmer is not on it.
    const SString data = isConnectedData() ? afterComma(connectStack.getAt(connectStack.getCount() - 1)) : SString();
    if (!data.isEmpty() && isSerialSettings(boardData.portSettings) &&
        portOf(data) != portOf(boardData.portSettings)) {
        errorText += "³³errorChannelBusy³³Fehler: Der Anschluss gehört gerade der Datenverbindung auf " + portOf(data) +
                     ".\r\n";
        return 0;
    }
    modeProg();
    powerOnOff(1);
    const int result = prog->execute(jobs);
    if (!result)
        errorText += prog->errorText;
    return result;
}

int SAvrBoard::readSignature(SString& signature)
{
    const int rawBefore = serialPort.setRawMode(1);
    signature = "";
    SMapStringToMem jobs;
    jobs.setAt("read-signature", SMem(0));
    int result = executeJobs(jobs);
    if (result) {
        const SMem& bytes = jobs.get("read-signature");
        if (bytes.getSize() >= 3)
            signature.format("%02X%02X%02X", bytes.getAt(0), bytes.getAt(1), bytes.getAt(2));
        if (signature.isEmpty() || signature == "000000" || signature == "FFFFFF") {
            signature = "";
            result = 0;
        }
    }
    serialPort.setRawMode(rawBefore);
    return result;
}

int SAvrBoard::getMcuBySignature(const SString& signature, SString& mcu)
{
    mcu = avrMcuXml.getMcuName(signature);
    mcu.trim();
    if (!mcu.isEmpty())
        return 1;
    errorText += "Der Signatur '0x" + signature + "' konnte kein Prozessor zugeordnet werden.\r\n";
    debug.print(errorText);
    return 0;
}

SString SAvrBoard::sp12Unsupported()
{
    return "³³errorSp12NotSupported³³Fehler: Der Parallelport-Programmer sp12 wird von avrdude nicht unterstützt.";
}

int SAvrBoard::checkGiveio()
{
    debug.print("prüfe giveio");
    SGiveio giveio;
    if (!giveio.isInstalled() && !giveio.install("")) {
        const int code = errno;
        errorText += "³³errorGiveIoNotInstalled³³FEHLER: Der benötigte Treiber giveio.sys konnte nicht installiert "
                     "werden.\r\n";
        errorText += "\t" + error.getErrorText(code) + "\r\n";
        errorText += "³³giveIoAdmin³³\tStellen Sie sicher, dass Sie Administratorrechte besitzen, um den  Treiber "
                     "einmal zu installieren.\r\n";
        return 0;
    }
    if (!giveio.isActive()) {
        giveioFlag = 1;
        if (!giveio.enable()) {
            const int code = errno;
            errorText += "³³errorGiveIoNotStarted³³FEHLER: Der benötigte Treiber giveio.sys konnte nicht gestartet "
                         "werden.\r\n";
            errorText += "\t" + error.getErrorText(code) + "\r\n";
            return 0;
        }
    }
    debug.print("giveio ok");
    return 1;
}

int SAvrBoard::connectReceiver(Receiver* receiver, int user)
{
    return serialPort.connect(receiver, user);
}

int SAvrBoard::disconnectReceiver(Receiver* receiver, int user)
{
    return serialPort.disconnect(receiver, user);
}

SString SAvrBoard::getInfo()
{
    SString answer;
    if (connectStack.getCount() > 0 && channelKind == ChannelKelvoUsb && channelCommand(PROG_CMD_INFO, 200, answer))
        debug.print("SAvrBoard::getInfo(..) out:" + answer);
    return answer;
}

SString SAvrBoard::getVersion()
{
    SString answer;
    if (connectStack.getCount() > 0 && channelKind == ChannelKelvoUsb && channelCommand(PROG_CMD_VERSION, 200, answer))
        debug.print("SAvrBoard::getVersion(..) out:" + answer);
    return answer;
}

int SAvrBoard::isKelvoUsbChannel()
{
    return connectStack.getCount() > 0 && channelKind == ChannelKelvoUsb ? 1 : 0;
}

void SAvrBoard::enterBootloader()
{
    if (isKelvoUsbChannel())
        sendKelvoCmd(SString(char(PROG_CMD_BOOTLOADER)));
}

int SAvrBoard::getSettings(SString& port, SString& programmer, SString& mcu)
{
    if (connectStack.getCount() == 0)
        return 0;
    port = portOf(boardData.portSettings);
    programmer = boardData.programmerName;
    mcu = boardData.mcuName;
    return 1;
}

int SAvrBoard::resetTarget()
{
    if (connectStack.getCount() == 0)
        return 0;
    SString answer;
    if (channelKind == ChannelKelvoUsb) {
        channelCommand(PROG_CMD_RESET, 200, answer);
    } else if (boardData.portSettings.startsWith("LPT") && boardData.programmerName == "sp12") {
        SGiveio giveio;
        const SString lpt = portOf(boardData.portSettings);
        const int steps[3] = {0x7E, 0x7D, 0x7E};
        for (int i = 0; i < 3; i++) {
            if (i > 0)
                SApplicationBasic::pumpMessages(100, nullptr);
            giveio.writeLpt(lpt, steps[i]);
        }
    }
    return 1;
}

int SAvrBoard::burnFlashFile(const SString& file)
{
    SMapStringToMem jobs;
    jobs.setAt("write-flash-file", SMem(file));
    return executeJobs(jobs);
}

int SAvrBoard::burnHex(const SString& file)
{
    clearTexts();
    if (connectStack.getCount() == 0)
        return notConnectedBox("burnHex");
    const int rawBefore = serialPort.setRawMode(1);
    const int result = burnFlashFile(file);
    serialPort.setRawMode(rawBefore);
    return result;
}

SString SAvrBoard::getSwVersion()
{
    SMem data;
    if (connectStack.getCount() == 0 || channelKind != ChannelKelvoUsb || !readMem("swVersion", data))
        return "";
    debug.print(data.toHexDump(16));
    return SString::fromBytes(reinterpret_cast<const char*>(data.getBuffer()), data.getSize());
}

int SAvrBoard::checkConnection()
{
    debug.print("SAvrBoard::checkConnection(..)");
    if (connectStack.getCount() == 0) {
        debug.print("SAvrBoard::checkConnection(..) nicht verbunden.");
        return 0;
    }
    SString signature;
    int result = readSignature(signature);
    if (signature.isEmpty())
        result = 0;
    debug.printf("SAvrBoard::checkConnection(..) ok=%d sig=%s", result, signature.getBuffer());
    return result;
}

int SAvrBoard::notConnectedBox(const char* operation)
{
    errorBox(SString("³³errorProgrammerNotConnect³³Fehler: SAvrBoard::") + operation +
             "(..) Programmer ist nicht verbunden, verwenden Sie SAvrBoard::connectProg().\r\n");
    return 0;
}
