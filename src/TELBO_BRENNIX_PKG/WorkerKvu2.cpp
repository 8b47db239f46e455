// The Worker's roads of the KVU2: its search over the command channel and the board connection, and burning and reading through the board connection.
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SStringList.h"
#include "TELBO_BRENNIX_PKG/ProgrammerReplies.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "device/ProgrammerCodes.h"
#include "device/SAvrBoard.h"

int Worker::sucheKelvoUsb2(SMapStringToString& ports, Cp210x*, const SString& portArgument, const SString& mcuArgument)
{
    debug.print("Worker::sucheKelvoUsb2(..)");
    const auto [port, mcu] = searchTarget(portArgument, "portKVU2", mcuArgument);
    int found = 0;
    int tellNotFound = 1;
    SString id;
    if (presentDevice(ports, port, "Worker::sucheKelvoUsb2", id)) {
        int opened = 0;
        const SString reply = channelVersion(port, opened, "Worker::sucheKelvoUsb2");
        if (opened && reply.find(PROG_CHANNEL_NAME, 0, 1) >= 0) {
            found = 1;
            outputManager.outText(SString("³³deviceId³³<nobr>Geräte-ID: ") + id.encodedHtml() + "</nobr>");
            outputManager.outText("<nobr>Port: " + port.encodedHtml() + "</nobr>");
            outputManager.outText("<nobr>Firmware: " + ProgrammerReplies::kvu2Firmware(reply).encodedHtml() + "</nobr>");
            SAvrBoard board;
            board.initProg(port, mcu, "avr911", "");
            SString signature;
            if (!board.connectProg()) {
                outputManager.outText(
                    "³³noConnectMcu³³<nobr>Es konnte keine Verbindung zum Controller hergestellt werden.</nobr>");
                tellNotFound = 0;
            } else if (!board.getDeviceSignature(signature)) {
                outputManager.outText("³³signatureNotRead³³<nobr>Die Signatur konnte nicht ausgelesen werden.</nobr>");
                tellNotFound = 0;
            } else {
                debug.print("Worker::sucheKelvoUsb2(..) signatur=" + signature);
                if (!outSignatureController(signature, mcu))
                    tellNotFound = 0;
            }
            board.disconnect();
        }
    }

    if (!found) {
        SStringList possible;
        for (int i = 0; i < ports.getCount(); i++) {
            const SString& text = ports.getValueAt(i);
            int opened = 0;
            if (text.find("kelvoUsb2", 0, 1) >= 0)
                possible.add(ports.getKeyAt(i));
            else if (text.find("offline", 0, 1) < 0 &&
                     channelVersion(ports.getKeyAt(i), opened, "Worker::sucheKelvoUsb2").find(PROG_CHANNEL_NAME, 0, 1) >= 0)
                possible.add(ports.getKeyAt(i));
        }
        if (offerPorts(possible, ports,
                       "³³manyPossiblePorts³³<hr><nobr>Mehrere mögliche Ports gefunden. Bitte auswählen:</nobr>",
                       "Worker::sucheKelvoUsb2"))
            tellNotFound = 0;
    }
    return endSearch(found, tellNotFound, "³³kelvoUsb2NotFound³³<nobr>Keinen kelvoUSB Duo gefunden.</nobr>");
}

int Worker::brenneTelbo(const SString& flashFile, const SString& eepromFile, const SString& fuses)
{
    debug.print("Worker::brenneTelbo(..)");
    debug.print("\tfileFlash\t =" + flashFile);
    debug.print("\tfileEEprom =" + eepromFile);
    debug.print("\tfuses\t =" + fuses);
    const SString port = getPort("kelvoUsb2");
    const SString mcu = config.getPriority("mcu");
    SAvrBoard board;
    reportUsbDriver(port, "³³usbDriveActive³³USB-Treiber installiert, aktiv (V ");
    SString found;
    int result = connectTarget(board, port, mcu, found);
    if (result && found != mcu) {
        result = 0;
        outputManager.outText(SString("³³errorIdentMcu³³Fehler: der eingestellte (") + mcu.encodedHtml() + ")" +
                              "³³notMatch³³stimmt nicht mit dem erkannten" + "(" + found.encodedHtml() + ")" +
                              "³³processorAgree³³Prozessor überein.");
    }
    if (result)
        result = runBurnJobs(board, flashFile, eepromFile, fuses);
    reportBoard(board, result);
    return result;
}

int Worker::auslesenKelvoUsb2(SMem& data, const SString& memories)
{
    const SString port = getPort("kelvoUsb2");
    const SString mcu = config.getPriority("mcu");
    SAvrBoard board;
    reportUsbDriver(port, "³³usbDriverActive³³USB-Treiber installiert, aktiv (V ");
    SString found;
    if (!connectTarget(board, port, mcu, found))
        return 0;
    if (found != mcu) {
        outputManager.outText(SString("³³errorFalseMcu³³Fehler: der eingestellte ") + mcu.encodedHtml() +
                              "³³doesNotMatch³³ stimmt nicht mit dem erkannten " + found.encodedHtml() +
                              "³³dot³³ Prozessor überein.");
        return 0;
    }
    return board.readMem(memories, data);
}
