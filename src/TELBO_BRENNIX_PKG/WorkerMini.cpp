// The Worker's roads of the KVU Mini: its search with firmware, supply and controller, a command letter, and burning and reading through either firmware.
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SStringList.h"
#include "TELBO_BRENNIX_PKG/KelvoUsbMini.h"
#include "TELBO_BRENNIX_PKG/KelvoUsbMiniStk500.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/ProgrammerCodes.h"
#include "device/SAvrBoard.h"

namespace {

const char* const noConnectProgrammer =
    "³³noConnectProgrammer³³<nobr>Es konnte keine Verbindung zum Programmer hergestellt werden.</nobr>";
const char* const noProgrammerType =
    "³³noProgrammerType³³<nobr>Der Programmer-Typ konnte nicht ermittelt werden.</nobr>";
const char* const noTargetConnect =
    "³³noTargetConnect³³Es konnte keine Verbindung zum Zielsystem hergestellt werden.";

// The answer's value: the text after the codes' end byte.
SString afterEnd(const SString& answer)
{
    const int end = answer.find(char(PROG_ACK_END));
    return end < 0 ? SString() : answer.mid(end + 1);
}

// The version between the lead bytes before the end byte, after its " V" when it has one.
SString versionOf(const SString& answer)
{
    SString text = answer;
    const int end = text.find(char(PROG_ACK_END));
    if (end >= 0)
        text = text.left(end);
    const int lead = text.find(char(PROG_ACK_LEAD_2));
    if (lead < 0)
        return SString();
    text = text.mid(lead + 1);
    const int next = text.find(char(PROG_ACK_LEAD_2));
    if (next >= 0)
        text = text.left(next);
    const int v = text.find(" V");
    return v < 0 ? text : text.mid(v + 2);
}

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
    configureDriver(mini, port, ",19200", "");
    if (!mini.connect())
        return -1;
    SString answer;
    const int answered = mini.sendKelvoCmd(PROG_CMD_FIRMWARE_TYPE, &answer);
    mini.disconnect();
    type = answered ? afterEnd(answer) : SString();
    return answered;
}

int Worker::sucheKelvoUsbMini(SMapStringToString& ports, Cp210x*, const SString& portArgument,
                              const SString& mcuArgument)
{
    const SString port = portArgument.isEmpty() ? config.get("portKVUL") : portArgument;
    const SString mcu = mcuArgument.isEmpty() ? config.getPriority("mcu") : mcuArgument;
    debug.print("Worker::sucheKelvoUsbMini(..) port=" + port + ", mcu=" + mcu);
    int found = 0;
    int tellNotFound = 1;
    SString type;
    if (!port.isEmpty() && ports.find(port) >= 0) {
        const SString& id = ports.get(port);
        debug.print("Worker::sucheKelvoUsbMini(..) id=" + id);
        if (id.find("offline", 0, 1) >= 0) {
            outputManager.outText("³³noDeviceOnPort³³<nobr>Am angegebenen Port ist zur Zeit kein Gerät angesteckt.</nobr>");
            outputManager.outText("³³noTestPossible³³<nobr>Ein Test ist deshalb nicht möglich.</nobr>");
        } else if (id.find("kelvoUsbMini", 0, 1) >= 0) {
            found = 1;
        }
    }

    if (found) {
        KelvoUsbMini mini;
        configureDriver(mini, port, ",19200", "");
        if (!mini.connect()) {
            found = 0;
            outputManager.outText(noConnectProgrammer);
        } else {
            outputManager.outText("<nobr>Port: " + port.encodedHtml() + "</nobr>");
            SString answer;
            if (!mini.sendKelvoCmd(PROG_CMD_VERSION, &answer)) {
                found = 0;
            } else {
                const SString version = versionOf(answer);
                if (version.isEmpty()) {
                    outputManager.outText("³³firmwareNotIdentified³³<nobr>Firmware-Version: nicht erkannt</nobr>");
                    found = 0;
                } else {
                    outputManager.outText("<nobr>Firmware-Version: " + version.encodedHtml() + "</nobr>");
                }
            }
            if (found) {
                if (!mini.sendKelvoCmd(PROG_CMD_FIRMWARE_TYPE, &answer)) {
                    found = 0;
                } else {
                    type = afterEnd(answer);
                    if (type == SString(MINI_FIRMWARE_AVR911)) {
                        outputManager.outText("³³firmwareAVR911³³<nobr>Firmware-Typ: AVR911 kompatibel</nobr>");
                    } else if (type == SString(MINI_FIRMWARE_STK500)) {
                        outputManager.outText("³³firmwareSTK500³³<nobr>Firmware-Typ: STK500 kompatibel</nobr>");
                    } else {
                        outputManager.outText("³³firmwareTypeNI³³<nobr>Firmware-Typ: nicht erkannt</nobr>");
                        found = 0;
                    }
                }
            }
            if (!found) {
                outputManager.outText("³³supplyVoltNotIdent³³<nobr>Stromversorgung beim Brennen nicht erkannt</nobr>");
            } else if (!mini.sendKelvoCmd(PROG_CMD_SUPPLY_STATE, &answer)) {
                found = 0;
            } else {
                const SString supply = afterEnd(answer);
                if (supply == SString(MINI_SUPPLY_INACTIVE) || supply == SString(MINI_SUPPLY_ACTIVE)) {
                    outputManager.outText(supply == SString(MINI_SUPPLY_INACTIVE)
                                              ? "³³currentSupplyInactive³³<nobr>Stromversorgung beim Brennen inaktiv</nobr>"
                                              : "³³currentSupplyActive³³<nobr>Stromversorgung beim Brennen aktiv</nobr>");
                    outputManager.outText(switchOn() + commandLink(MINI_SUPPLY_INACTIVE) + SString("³³inactive³³inactive") +
                                          "</a>&nbsp;&nbsp;" + commandLink(MINI_SUPPLY_ACTIVE) + SString("³³active³³aktiv") +
                                          "</a></nobr>");
                } else {
                    outputManager.outText(
                        "³³supplyVoltNotIdent³³<nobr>Stromversorgung beim Brennen nicht erkannt</nobr>");
                    found = 0;
                }
            }
            if (!found) {
                outputManager.outText("³³supplyVoltageNotIdent³³<nobr>Versorgungsspannung: nicht erkannt</nobr>");
            } else if (!mini.sendKelvoCmd(PROG_CMD_VOLTAGE, &answer)) {
                found = 0;
            } else {
                const SString voltage = afterEnd(answer);
                if (voltage == SString(MINI_VOLTAGE_3V) || voltage == SString(MINI_VOLTAGE_5V)) {
                    outputManager.outText(SString("³³voltage³³<nobr>Spannung: ") + voltage + " V</nobr>");
                    outputManager.outText(switchOn() + commandLink(MINI_VOLTAGE_3V) + "3V</a>&nbsp;&nbsp;" + commandLink(MINI_VOLTAGE_5V) +
                                          "5V</a></nobr>");
                } else {
                    outputManager.outText("³³supplyVoltageNotIdent³³<nobr>Versorgungsspannung: nicht erkannt</nobr>");
                    found = 0;
                }
            }
            if (found)
                outputManager.outText(SString("Stromversorgung") + "&nbsp;" + commandLink(PROG_CMD_POWER_ON) + "aktivieren" +
                                      "</a>" + "&nbsp;" + commandLink(PROG_CMD_POWER_OFF) + "deaktivieren" + "</a>");
            mini.disconnect();
        }
    }

    if (found && type == SString(MINI_FIRMWARE_AVR911)) {
        SAvrBoard board;
        board.initProg(port, mcu, "avr911", "");
        if (!board.connectProg()) {
            outputManager.outText(noTargetConnect);
            found = 0;
        } else {
            SString name;
            board.getMcuName(name);
            if (!name.isEmpty()) {
                outController(name, mcu);
            } else {
                outputManager.outText("³³noConnectMcu³³<nobr>Controller: nicht erkannt</nobr>");
                found = 0;
            }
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
            const SString name = avrMcuXml.getMcuName(signature);
            if (name.isEmpty()) {
                tellNotFound = 0;
                outputManager.outText("³³noConnectMcu³³<nobr>Der Controller konnte nicht ermittelt werden.</nobr>");
            } else {
                outController(name, mcu);
            }
        }
    }

    if (!found) {
        SStringList possible;
        for (int i = 0; i < ports.getCount(); i++)
            if (ports.getValueAt(i).find("kelvoUsbMini", 0, 1) >= 0)
                possible.add(ports.getKeyAt(i));
        if (offerPorts(possible, ports,
                       "³³manyPortsFound³³<hr><nobr>Mehrere mögliche Ports gefunden. Bitte auswählen:</nobr>",
                       "Worker::sucheKelvoUsbMini"))
            tellNotFound = 0;
    }
    if (!tellNotFound)
        found = 0;
    if (!found && tellNotFound)
        outputManager.outText("³³kelvoUsbMiniNotFound³³<nobr>Keinen kelvoUSB Mini gefunden.</nobr>");
    return found;
}

int Worker::kvuCmd(const SString& type, char letter)
{
    if (type != "kelvoUsbMini")
        return 0;
    KelvoUsbMini mini;
    configureDriver(mini, config.get("portKVUL"), ",19200", "");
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
    const int answer = miniFirmware(port, type);
    if (answer < 0)
        outputManager.outText(noConnectProgrammer);
    int r = answer > 0 ? 1 : 0;
    if (r && type == SString(MINI_FIRMWARE_AVR911)) {
        outputManager.outText(SString("³³burnMode³³Brennmodus ") + "AVR911");
        SAvrBoard board;
        board.setOutput(&outputManager, nullptr);
        board.setEventManager(this);
        board.initProg(port, mcu, "avr911", "");
        if (!board.connectProg()) {
            outputManager.outText(noTargetConnect);
            r = 0;
        } else {
            SString name;
            board.getMcuName(name);
            outputManager.outText(SString("³³processor³³Prozessor: ") + name.encodedHtml());
            if (name != mcu) {
                r = 0;
                outputManager.outText(SString("³³errorSetMcu³³Fehler: der eingestellte ") + "(" + mcu.encodedHtml() +
                                      ")" + "³³doesNotMatch³³ stimmt nicht mit dem erkannten " + "(" +
                                      name.encodedHtml() + ")" + "³³processor³³Prozessor " + "³³dot³³überein.");
            }
        }
        if (r) {
            SMapStringToMem jobs;
            if (!flashFile.isEmpty())
                jobs.setAt("write-flash-file", SMem(flashFile));
            if (!eepromFile.isEmpty())
                jobs.setAt("write-eeprom-file", SMem(eepromFile));
            addFuseJobs(fuses, jobs);
            if (jobs.getCount() > 0)
                r = board.executeJobs(jobs);
        }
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
    const int answer = miniFirmware(port, type);
    if (answer < 0)
        outputManager.outText("<nobr>Es konnte keine Verbindung zum Programmer hergestellt werden.</nobr>");
    int r = answer > 0 ? 1 : 0;
    if (r && type == SString(MINI_FIRMWARE_AVR911)) {
        SAvrBoard board;
        board.setOutput(&outputManager, nullptr);
        board.setEventManager(this);
        reportUsbDriver(port, "USB-Treiber installiert, aktiv (V ");
        board.initProg(port, mcu, "avr911", "");
        if (!board.connectProg()) {
            outputManager.outText("Es konnte keine Verbindung zum Zielsystem hergestellt werden.");
            r = 0;
        } else {
            // A driver that does not run yet reads all the same once the connection is there.
            r = 1;
            SString name;
            board.getMcuName(name);
            outputManager.outText("Prozessor: " + name.encodedHtml());
            if (name != mcu) {
                r = 0;
                outputManager.outText("Fehler: der eingestellte (" + mcu.encodedHtml() +
                                      ") stimmt nicht mit dem erkannten (" + name.encodedHtml() +
                                      ") Prozessor überein.");
            }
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
