// The board connection's search and read-out: CP210x bridges, serial ports, memories and the programmer search.
#include "device/SAvrBoard.h"

#include <cerrno>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_SYSTEM/SRegistry.h"
#include "KIV_UTIL/SError.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "device/Cp210x.h"
#include "device/SAvrBoardInternal.h"
#include "gui/SApplicationBasic.h"
#include "platform/WinTypes.h"

namespace {

const char* const serialCommKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

}  // namespace

using namespace avrBoard;

int SAvrBoard::isCp210xInstalled()
{
    Cp210x cp;
    if (cp.isDriverInstalled(nullptr))
        return 1;
    debug.print("³³CpNotInstalled³³CP210x-Treiber ist nicht Installiert. " + error.getErrorText(errno));
    return 0;
}

SString SAvrBoard::getCp210xDriverVersion()
{
    return isCp210xInstalled() ? Cp210x().getUsbDriverVersionString() : SString("");
}

int SAvrBoard::isCp210xActive()
{
    if (!isCp210xInstalled())
        return 0;
    if (Cp210x().isDriverActive(nullptr))
        return 1;
    debug.print("³³CpNotActive³³CP210x-Treiber ist nicht aktiv. " + error.getErrorText(errno));
    return 0;
}

SString SAvrBoard::findCp210xPort()
{
    if (!isCp210xActive())
        return "";
    SRegistry registry;
    SMapStringToString values;
    if (!registry.open(HKEY_LOCAL_MACHINE, serialCommKey, KEY_READ) || !registry.enumValues(values))
        return "";
    // The value names carry the driver of each port: "\Device\cp210x\ttyUSB0".
    for (int i = 0; i < values.getCount(); i++)
        if (values.getKeyAt(i).find("\\cp210x\\") >= 0)
            return values.getValueAt(i);
    return "";
}

int SAvrBoard::getComPorts(SStringList& ports)
{
    ports.removeAll();
    SRegistry registry;
    SMapStringToString values;
    if (registry.open(HKEY_LOCAL_MACHINE, serialCommKey, KEY_READ) && registry.enumValues(values))
        for (int i = 0; i < values.getCount(); i++)
            ports.add(values.getValueAt(i));
    return ports.getCount();
}

int SAvrBoard::readMem(const SString& memories, SMem& data)
{
    clearTexts();
    if (connectStack.getCount() == 0)
        return notConnectedBox("readMem");
    SMapStringToMem jobs;
    SString names = memories;
    do {
        const SString key = "read-" + names.cutToken(",");
        if (jobs.find(key) < 0)
            jobs.setAt(key, SMem(0));
    } while (!names.isEmpty());
    const int result = executeJobs(jobs);
    if (result) {
        data.setSize(0);
        for (int i = 0; i < jobs.getCount(); i++)
            data.append(jobs.getValueAt(i));
        debug.printf("SAvrBoard::readMem(..) fertig. JobAnz=%d; memSize=%d", jobs.getCount(), data.getSize());
    } else {
        debug.print(errorText);
    }
    return result;
}

int SAvrBoard::getMcuName(SString& mcu)
{
    clearTexts();
    mcu = "";
    if (connectStack.getCount() == 0)
        return notConnectedBox("getMcuName");
    SString signature;
    if (!readSignature(signature))
        return 0;
    debug.print("Signatur: " + signature);
    return getMcuBySignature(signature, mcu);
}

int SAvrBoard::getDeviceSignature(SString& signature)
{
    clearTexts();
    if (connectStack.getCount() == 0)
        return notConnectedBox("getDeviceSignature");
    const int result = readSignature(signature);
    if (result)
        infoText = "³³processorFound³³Prozessor gefunden mit Signatur 0x" + signature;
    return result;
}

int SAvrBoard::connectAndName(const SString& port, SString& mcu, const SString& programmer, const SString& folder)
{
    if (!initProg(port, mcu, programmer, folder) || !connectProg())
        return 0;
    SString found;
    if (!getMcuName(found))
        return 0;
    if (found == mcu)
        return 1;
    // The processor comes from the signature through the MCU database.
    disconnect();
    mcu = found;
    return initProg(port, mcu, programmer, folder) && connectProg();
}

int SAvrBoard::searchAndConnect(const SString& onlyPort, const SString& onlyProgrammer)
{
    clearTexts();
    SString kind = "auto";
    if (!onlyProgrammer.isEmpty()) {
        SString name = onlyProgrammer;
        kind = name.toLower() == "kelvousb" ? "kelvousb" : "dude";
    }
    debug.print("###################################### SAvrBoard::searchAndConnect(..) onlyPort=" + onlyPort +
                " onlyProgrammer=" + onlyProgrammer + " progTyp=" + kind);
    if (connectStack.getCount() > 0)
        return 1;
    const int rawBefore = serialPort.setRawMode(1);
    SString port, mcu, folder;

    if (kind != "kelvousb") {
        applicationBasic.openUserConfigFile();
        folder = applicationBasic.userConfig.getValue("setup", "winavrPath", "");
        folder = avrdudeFolder(folder.isEmpty() ? SString() : folder + "/bin");
        if (folder.isEmpty())
            errorText += "³³errorAvrDudeNotFound³³Fehler: avrdude nicht gefunden.\r\n";
        debug.print("dudePath=" + folder);
    }

    int found = 0;
    if (kind != "dude" && isCp210xActive()) {
        debug.print("SAvrBoard::searchAndConnect(..) USB");
        port = onlyPort.isEmpty() ? findCp210xPort() : onlyPort;
        debug.print("SAvrBoard::searchAndConnect(..) Port: " + port);
        if (!port.isEmpty()) {
            port += ",19200";
            mcu = "ATmega8";
            found = connectAndName(port, mcu, "avr911", folder);
            if (!found)
                disconnect();
        }
        debug.printf("USB fertig %d %s %s avr911 hw=%d", found, port.getBuffer(), mcu.getBuffer(), channelKind);
    }

    if (!found && kind != "kelvousb" && !folder.isEmpty()) {
        SStringList lpts;
        if (onlyPort.isEmpty()) {
            lpts.split("lpt1,lpt2,lpt3", ",");
        } else {
            SString only = onlyPort;
            lpts.add(only.toLower());
        }
        for (int i = 0; i < lpts.getCount() && !found; i++) {
            port = lpts.getAt(i);
            mcu = "ATmega8";
            found = connectAndName(port, mcu, "sp12", folder);
            if (!found)
                disconnect();
        }
        debug.printf("LPT fertig %d %s %s sp12", found, port.getBuffer(), mcu.getBuffer());
    }

    if (!found && kind != "kelvousb") {
        SStringList ports;
        if (onlyPort.isEmpty())
            getComPorts(ports);
        else
            ports.add(onlyPort);
        SString settings;
        for (int i = 0; i < ports.getCount() && !found; i++) {
            settings = ports.getAt(i) + ",19200";
            mcu = "ATmega8";
            serialPort.close(0);
            serialPort.settings.fromString(settings);
            const int passed = serialPort.open("", nullptr) && probeAvr910() > 0;
            serialPort.errorText = "";
            if (passed) {
                serialPort.close(0);
                found = connectAndName(settings, mcu, "avr910", folder);
            }
            if (!found)
                disconnect();
        }
        debug.printf("COM fertig %d %s %s avr910", found, settings.getBuffer(), mcu.getBuffer());
    }

    if (!found) {
        debug.print("SAvrBoard::searchAndConnect(..) nichts gefunden");
        progType = ProgNone;
        channelKind = ChannelPlain;
        serialPort.close(0);
        errorText += "³³errorNoProgrammerFound³³Fehler: Es wurde kein Programmer gefunden.\r\n";
    }
    serialPort.setRawMode(rawBefore);
    return found;
}
