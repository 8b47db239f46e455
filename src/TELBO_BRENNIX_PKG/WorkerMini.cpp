// The Worker's roads of the KVU Mini: its search with firmware, supply and controller, a command letter, and burning and reading through either firmware.
#include <functional>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SStringList.h"
#include "TELBO_BRENNIX_PKG/KelvoUsbMini.h"
#include "TELBO_BRENNIX_PKG/KelvoUsbMiniStk500.h"
#include "TELBO_BRENNIX_PKG/ProgrammerReplies.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "device/ProgrammerCodes.h"
#include "device/SAvrBoard.h"

namespace {

// The line of the light driver: the rate it tries first, so that a programmer that answers there
// is asked without the settling pauses of changing the port's settings and putting them back.
const char* const commandRate = ",115200";

const char* const noConnectProgrammer =
    "³³noConnectProgrammer³³<nobr>Es konnte keine Verbindung zum Programmer hergestellt werden.</nobr>";
const char* const noTargetConnect =
    "³³noTargetConnect³³Es konnte keine Verbindung zum Zielsystem hergestellt werden.";
const char* const noProgrammerType =
    "³³noProgrammerType³³<nobr>Der Programmer-Typ konnte nicht ermittelt werden.</nobr>";
// A link of the search's output that would send a command letter to the programmer.
SString commandLink(char letter)
{
    return SString("<a href=\"javascript:void(document.location.href='kiv:cmd:kvuCmd:kelvoUsbMini:") +
           SString(letter) + "');\">";
}

SString switchOn()
{
    return SString("³³switchOn³³<nobr>&nbsp;&nbsp;&nbsp;&nbsp;schalten auf") + " ";
}

}  // namespace

int Worker::miniFirmware(const SString& port, SString& type)
{
    KelvoUsbMini mini;
    configureDriver(mini, port, commandRate, "");
    if (!mini.connect()) {
        outputManager.outText(noConnectProgrammer);
        return 0;
    }
    SString answer;
    const int answered = mini.sendKelvoCmd(PROG_CMD_FIRMWARE_TYPE, &answer);
    mini.disconnect();
    type = answered ? ProgrammerReplies::miniValue(answer) : SString();
    return answered;
}

int Worker::testMiniProgrammer(const SString& port, SString& type)
{
    KelvoUsbMini mini;
    configureDriver(mini, port, commandRate, "");
    if (!mini.connect()) {
        outputManager.outText(noConnectProgrammer);
        return 0;
    }
    outputManager.outText("<nobr>Port: " + port.encodedHtml() + "</nobr>");
    int found = 1;
    // One query: a letter without an answer ends the test silently, a value that known() does
    // not take ends it with the line notKnown; after the end, every query says notKnown.
    auto ask = [&](char letter, const char* notKnown, const std::function<bool(const SString&)>& known) {
        SString answer;
        if (!found) {
            if (notKnown)
                outputManager.outText(notKnown);
        } else if (!mini.sendKelvoCmd(letter, &answer)) {
            found = 0;
        } else if (!known(answer)) {
            if (notKnown)
                outputManager.outText(notKnown);
            found = 0;
        }
    };
    ask(PROG_CMD_VERSION, nullptr, [&](const SString& answer) {
        const SString version = ProgrammerReplies::miniVersion(answer);
        outputManager.outText(version.isEmpty()
                                  ? SString("³³firmwareNotIdentified³³<nobr>Firmware-Version: nicht erkannt</nobr>")
                                  : "<nobr>Firmware-Version: " + version.encodedHtml() + "</nobr>");
        return !version.isEmpty();
    });
    if (found)
        ask(PROG_CMD_FIRMWARE_TYPE, "³³firmwareTypeNI³³<nobr>Firmware-Typ: nicht erkannt</nobr>",
            [&](const SString& answer) {
                type = ProgrammerReplies::miniValue(answer);
                if (type == SString(MINI_FIRMWARE_AVR911))
                    outputManager.outText("³³firmwareAVR911³³<nobr>Firmware-Typ: AVR911 kompatibel</nobr>");
                else if (type == SString(MINI_FIRMWARE_STK500))
                    outputManager.outText("³³firmwareSTK500³³<nobr>Firmware-Typ: STK500 kompatibel</nobr>");
                else
                    return false;
                return true;
            });
    ask(PROG_CMD_SUPPLY_STATE, "³³supplyVoltNotIdent³³<nobr>Stromversorgung beim Brennen nicht erkannt</nobr>",
        [&](const SString& answer) {
            const SString supply = ProgrammerReplies::miniValue(answer);
            if (supply == SString(MINI_SUPPLY_INACTIVE))
                outputManager.outText("³³currentSupplyInactive³³<nobr>Stromversorgung beim Brennen inaktiv</nobr>");
            else if (supply == SString(MINI_SUPPLY_ACTIVE))
                outputManager.outText("³³currentSupplyActive³³<nobr>Stromversorgung beim Brennen aktiv</nobr>");
            else
                return false;
            outputManager.outText(switchOn() + commandLink(MINI_SUPPLY_INACTIVE) + SString("³³inactive³³inactive") +
                                  "</a>&nbsp;&nbsp;" + commandLink(MINI_SUPPLY_ACTIVE) + SString("³³active³³aktiv") +
                                  "</a></nobr>");
            return true;
        });
    ask(PROG_CMD_VOLTAGE, "³³supplyVoltageNotIdent³³<nobr>Versorgungsspannung: nicht erkannt</nobr>",
        [&](const SString& answer) {
            const SString voltage = ProgrammerReplies::miniValue(answer);
            if (voltage != SString(MINI_VOLTAGE_3V) && voltage != SString(MINI_VOLTAGE_5V))
                return false;
            outputManager.outText(SString("³³voltage³³<nobr>Spannung: ") + voltage + " V</nobr>");
            outputManager.outText(switchOn() + commandLink(MINI_VOLTAGE_3V) + "3V</a>&nbsp;&nbsp;" +
                                  commandLink(MINI_VOLTAGE_5V) + "5V</a></nobr>");
            return true;
        });
    if (found)
        outputManager.outText(SString("Stromversorgung") + "&nbsp;" + commandLink(PROG_CMD_POWER_ON) + "aktivieren" +
                              "</a>" + "&nbsp;" + commandLink(PROG_CMD_POWER_OFF) + "deaktivieren" + "</a>");
    mini.disconnect();
    return found;
}

int Worker::sucheKelvoUsbMini(SMapStringToString& ports, Cp210x*, const SString& portArgument,
                              const SString& mcuArgument)
{
    const auto [port, mcu] = searchTarget(portArgument, "portKVUL", mcuArgument);
    debug.print("Worker::sucheKelvoUsbMini(..) port=" + port + ", mcu=" + mcu);
    int tellNotFound = 1;
    SString id, type;
    int found = presentDevice(ports, port, "Worker::sucheKelvoUsbMini", id) && id.find("kelvoUsbMini", 0, 1) >= 0;
    if (found)
        found = testMiniProgrammer(port, type);

    if (found && type == SString(MINI_FIRMWARE_AVR911)) {
        SAvrBoard board;
        board.initProg(port, mcu, "avr911", "");
        SString name;
        if (!board.connectProg()) {
            outputManager.outText(noTargetConnect);
            found = 0;
        } else if (!board.getMcuName(name)) {
            outputManager.outText("³³noConnectMcu³³<nobr>Controller: nicht erkannt</nobr>");
            found = 0;
        } else {
            outController(name, mcu);
        }
    } else if (found && type == SString(MINI_FIRMWARE_STK500)) {
        debug.print("!-------------------------------------- STK 500 ----------------------------------------------!");
        KelvoUsbMiniStk500 driver;
        configureDriver(driver, port, ",115200", "");
        if (!driver.connect()) {
            found = 0;
            outputManager.outText(noConnectProgrammer);
        } else {
            SString signature;
            signature.format("0x%06X", driver.readSignature());
            if (!outSignatureController(signature, mcu))
                tellNotFound = 0;
        }
    }

    if (!found && offerMarkedPorts(ports, "kelvoUsbMini", "Worker::sucheKelvoUsbMini"))
        tellNotFound = 0;
    return endSearch(found, tellNotFound, "³³kelvoUsbMiniNotFound³³<nobr>Keinen kelvoUSB Mini gefunden.</nobr>");
}

int Worker::kvuCmd(const SString& type, char letter)
{
    if (type != "kelvoUsbMini")
        return 0;
    KelvoUsbMini mini;
    configureDriver(mini, config.get("portKVUL"), commandRate, "");
    if (!mini.connect()) {
        outputManager.outText(noConnectProgrammer);
        return 0;
    }
    const int result = mini.sendKelvoCmd(letter, nullptr);
    mini.disconnect();
    return result;
}

int Worker::brenneKelvoUsbMini(const SString& flashFile, const SString& eepromFile, const SString& fuses)
{
    const SString port = getPort("kelvoUsbMini");
    const SString mcu = config.getPriority("mcu");
    SString type;
    int r = miniFirmware(port, type);
    if (r && type == SString(MINI_FIRMWARE_AVR911)) {
        outputManager.outText(SString("³³burnMode³³Brennmodus ") + "AVR911");
        SAvrBoard board;
        SString name;
        r = connectTarget(board, port, mcu, name);
        if (r && name != mcu) {
            r = 0;
            outputManager.outText(SString("³³errorSetMcu³³Fehler: der eingestellte ") + "(" + mcu.encodedHtml() + ")" +
                                  "³³doesNotMatch³³ stimmt nicht mit dem erkannten " + "(" + name.encodedHtml() + ")" +
                                  "³³processor³³Prozessor " + "³³dot³³überein.");
        }
        if (r)
            r = runBurnJobs(board, flashFile, eepromFile, fuses);
        reportBoard(board, r);
    } else if (r && type == SString(MINI_FIRMWARE_STK500)) {
        SMapStringToMem memories;
        r = readBurnFiles(flashFile, eepromFile, fuses, memories, "Worker::brenneKelvoUsbMini");
        if (r) {
            KelvoUsbMiniStk500 driver;
            configureDriver(driver, port, ",115200", mcu);
            driver.manager = &outputManager;
            r = driver.connect();
            if (r)
                r = driver.writeData(memories);
            else
                outputManager.outText(noConnectProgrammer);
            driver.disconnect();
        }
    } else {
        outputManager.outText(noProgrammerType);
        r = 0;
    }
    return r;
}

int Worker::auslesenKelvoUsbMini(SMem* target, const SString& memory)
{
    const SString port = getPort("kelvoUsbMini");
    const SString mcu = config.getPriority("mcu");
    SString type;
    int r = miniFirmware(port, type);
    if (r && type == SString(MINI_FIRMWARE_AVR911)) {
        SAvrBoard board;
        reportUsbDriver(port, "³³usbDriverActive³³USB-Treiber installiert, aktiv (V ");
        // A driver that does not run yet reads all the same once the connection is there.
        SString name;
        r = connectTarget(board, port, mcu, name);
        if (r && name != mcu) {
            r = 0;
            outputManager.outText("Fehler: der eingestellte (" + mcu.encodedHtml() + ") stimmt nicht mit dem erkannten (" +
                                  name.encodedHtml() + ") Prozessor überein.");
        }
        if (r)
            r = board.readMem(memory, *target);
    } else if (r && type == SString(MINI_FIRMWARE_STK500)) {
        KelvoUsbMiniStk500 driver;
        configureDriver(driver, port, ",115200", mcu);
        r = readThroughDriver(driver, target, memory);
    } else {
        outputManager.outText(noProgrammerType);
        r = 0;
    }
    return r;
}
