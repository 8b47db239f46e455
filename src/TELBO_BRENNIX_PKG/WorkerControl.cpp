// The Worker's roads of the bootloader board: its search through the bootloader's info, and burning through the bootloader with the firmware update of the USB programmers.
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SStringList.h"
#include "TELBO_BRENNIX_PKG/InputFile.h"
#include "TELBO_BRENNIX_PKG/KelvoControlWnd.h"
#include "TELBO_BRENNIX_PKG/KelvoUsbMini.h"
#include "TELBO_BRENNIX_PKG/KelvoUsbPro.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "device/Cp210x.h"
#include "device/ProgrammerCodes.h"
#include "device/SAvrBoard.h"
#include "platform/MessageBox.h"

void Worker::enterProgrammerBootloader(const SString& deviceText, const SString& port)
{
    SMapStringToString settings;
    settings.setAt("port", port);
    if (deviceText.find("kelvoUsbMini", 0, 1) >= 0) {
        KelvoUsbMini mini;
        mini.config(settings);
        if (mini.connect()) {
            mini.sendKelvoCmd(PROG_CMD_BOOTLOADER, nullptr);
            mini.disconnect();
        }
    } else if (deviceText.find("kelvoUsb3", 0, 1) >= 0) {
        KelvoUsbPro pro;
        settings.setAt("comConfig", port + ",500000");
        pro.config(settings);
        if (pro.connect()) {
            pro.sendCmd("@main bootloader", nullptr);
            pro.disconnect();
        }
    }
}

int Worker::sucheKelvoControl(SMapStringToString& ports, Cp210x*, const SString& portArgument,
                              const SString& mcuArgument)
{
    debug.print("Worker::sucheKelvoControl(..)");
    const auto [port, mcu] = searchTarget(portArgument, "portBoot", mcuArgument);
    int found = 0;
    int tellNotFound = 1;
    SString id;
    if (presentDevice(ports, port, "Worker::sucheKelvoControl", id)) {
        if (id.find("kelvoUsb2", 0, 1) >= 0) {
            outputManager.outText(SString("³³kelvousbduoOnPort³³<nobr>Ein kelvoUSB Duo ist an Port ") +
                                  port.encodedHtml() + " angesteckt.</nobr>");
        } else {
            enterProgrammerBootloader(id, port);
            KelvoControlWnd window;
            window.setPort(port);
            window.closeAfter = 1;
            window.mode = "info";
            window.controller = "";
            window.boardName = "";
            SMem noImage(0);
            window.burnModal(&noImage);
            found = window.controller.isEmpty() ? 0 : 1;
            if (found) {
                outputManager.outText(SString("³³deviceId³³<nobr>Geräte-ID: ") + id.encodedHtml() + "</nobr>");
                outputManager.outText("<nobr>Port: " + port.encodedHtml() + "</nobr>");
                outputManager.outText("<nobr>Firmware: " + window.bootloaderVersion.encodedHtml() + "</nobr>");
                outController(window.controller, mcu);
            } else {
                outputManager.outText(window.resultText.encodedHtml());
            }
        }
    }

    if (!found) {
        SStringList possible;
        for (int i = 0; i < ports.getCount(); i++) {
            const SString& text = ports.getValueAt(i);
            int opened = 0;
            if (text.find("telboModule", 0, 1) >= 0 || text.find("offline", 0, 1) >= 0) {
                possible.add(ports.getKeyAt(i));
                continue;
            }
            // Whatever answers: the bootloader speaks only after a reset.
            channelVersion(ports.getKeyAt(i), opened, "Worker::sucheKelvoControl");
            if (opened)
                possible.add(ports.getKeyAt(i));
        }
        if (offerPorts(possible, ports,
                       "³³manyPortsFound³³<hr><nobr>Mehrere mögliche Ports gefunden. Bitte auswählen:</nobr>",
                       "Worker::sucheKelvoControl"))
            tellNotFound = 0;
    }
    return endSearch(found, tellNotFound, nullptr);
}

int Worker::brenneKelvoControl(const SString& flashFile, const SString& eepromFile, const SString& fuses)
{
    debug.print("Worker::brenneKelvoControl(..)");
    if (!fuses.isEmpty())
        outputManager.outText("³³errorFusesNotSupported³³Fehler: Das Setzen der Fuses wird nicht unterstützt.");
    Cp210x cp210x;
    SMapStringToString ports;
    cp210x.getPortList(ports, 0);
    KelvoControlWnd window;
    window.controller = config.getPriority("mcu");
    SString port = config.get("portBoot");
    if (port.isEmpty())
        port = SAvrBoard::findCp210xPort();
    if (port.isEmpty()) {
        outputManager.outText("³³kelvoCtrlOnUsb³³Fehler: kelvoControl ist nicht am USB angesteckt.");
        return 0;
    }

    int result = 1;
    if (ports.find(port) >= 0) {
        const SString& id = ports.get(port);
        const int pro = id.find("kelvoUsb3", 0, 1) >= 0;
        if (pro || id.find("kelvoUsbMini", 0, 1) >= 0) {
            SString question = SString("³³firmwareUpdate³³Soll tatsächlich eine andere Firmware auf Ihrem") +
                               (pro ? " kelvoUSB Pro" : " kelvoUSB Mini") + "³³willInstalled³³ installiert werden?";
            result = MessageBox(nullptr, question, "Firmwareupdate", MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION) ==
                             IDOK
                         ? 1
                         : 0;
            // The firmware's name tells which programmer it is for.
            const SString name = SFileSystem::getFileName(config.get("dateiFlash"));
            if (result && !name.startsWith(pro ? "kelvoUSB3_" : "kelvoUsbMini_")) {
                outputManager.outText(SString("FEHLER: Die angegebene Datei '") + name.encodedHtml() +
                                      "' ist keine gültige Firmwaredatei<br>für den " +
                                      (pro ? "kelvoUSB Pro." : "kelvoUSB mini."));
                result = 0;
            }
            if (result)
                enterProgrammerBootloader(id, port);
        }
    }
    if (!result)
        return 0;

    window.setPort(port);
    window.closeAfter = 1;
    SMem flash(0), eeprom(0);
    const struct {
        const char* memory;
        const SString& file;
        SMem& image;
        const char* shown;
    } inputs[] = {{"flash", flashFile, flash, "³³burnFlash³³brenne Flash, "},
                  {"eeprom", eepromFile, eeprom, "³³burnEeprom³³brenne EEPROM, "}};
    // An empty name asks for no memory; a file that is named and does not read fails the burn.
    int filesRead = !flashFile.isEmpty() || !eepromFile.isEmpty();
    for (const auto& input : inputs) {
        if (input.file.isEmpty())
            continue;
        const int read = InputFile::readFile(input.file, input.image);
        outputManager.outRaw(SString(input.shown) + SString::fromInt(input.image.getSize(), 1) + " Bytes ... ");
        if (!read) {
            outputManager.outText("³³errorReadFile³³Fehler beim lesen der Datei.");
            filesRead = 0;
        }
    }
    if (!filesRead)
        return 0;

    window.burnModal(&flash, &eeprom);
    result = window.resultText.isEmpty() ? 1 : 0;
    if (result)
        outputManager.outText(SString().format("³³duration³³Dauer: %.02f s", window.transferDuration / 1000.0));
    else
        outputManager.outText(window.resultText.encodedHtml());
    const char* state = result ? "|ok|" : "|error|";
    for (const auto& input : inputs) {
        const SString size = SString::fromInt(input.image.getSize());
        sendStatus(SString(input.memory) + state + size + "|" + size);
    }
    return result;
}
