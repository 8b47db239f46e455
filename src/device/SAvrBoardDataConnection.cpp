// The board connection's data connection: connect, send, give the port back and disconnect.
#include "device/SAvrBoard.h"

#include "KIV_SYSTEM/SDebug.h"
#include "device/SAvrBoardInternal.h"

using namespace avrBoard;

int SAvrBoard::isConnectedData()
{
    // Also a data connection made without a programmer, which is alone on the stack.
    const int count = connectStack.getCount();
    return count > 0 && connectStack.getAt(count - 1).startsWith("data,") ? 1 : 0;
}

int SAvrBoard::isPortConnected(const SString& port)
{
    for (int i = connectStack.getCount() - 1; i >= 0; i--) {
        const SString settings = afterComma(connectStack.getAt(i));
        debug.print("suche " + port + " in " + settings);
        // Whole names only: "/dev/ttyS1" is not "/dev/ttyS10".
        if (isSerialSettings(settings) && portOf(settings) == port)
            return 1;
    }
    return 0;
}

int SAvrBoard::connectData(const SString& settingsText, int withoutProg)
{
    const SString settings = normalSettings(settingsText);
    debug.print("SAvrBoard::connectData(..)  " + settings + "\r\n Zu: " + connectStack.join("\r\n"));
    clearTexts();
    if (!withoutProg && !isConnectedProg()) {
        errorText += "³³errorDataConnection³³Fehler: Vor dem Herstellen einer Datenverbindung muss die Verbindung "
                     "zum Programmer aufgebaut werden.\r\n";
        errorText += "³³useBefore1stCall³³\tVerwenden Sie SAvrBoard::connectProg(..) vor dem ersten Aufruf von "
                     "SAvrBoard::connectData(..).\r\n";
        errorBox(errorText);
        return 0;
    }
    int result;
    if (isPortConnected(portOf(settings)) && serialPort.isOpen()) {
        serialPort.purge();
        result = serialPort.configure(settings);
    } else {
        serialPort.settings.fromString(settings);
        result = serialPort.open("", nullptr);
    }
    if (result)
        connectStack.add("data," + settings);
    return result;
}

int SAvrBoard::givePortBack(const SString& port)
{
    for (int i = connectStack.getCount() - 1; i >= 0; i--) {
        const SString settings = afterComma(connectStack.getAt(i));
        if (!isSerialSettings(settings) || portOf(settings) != port)
            continue;
        serialPort.purge();
        if (serialPort.configure(settings))
            return 1;
        errorText += "³³errorSetComState³³Fehler: beim Setzen des COM-States " + settings + "\r\n" +
                     serialPort.errorText + "\r\n";
        serialPort.errorText = "";
        return 0;
    }
    serialPort.close(0);
    // The port was a connection's own: the channel goes back to the nearest lower serial one
    // (a programmer on another port), which opening that port had closed.
    for (int i = connectStack.getCount() - 1; i >= 0; i--) {
        const SString settings = afterComma(connectStack.getAt(i));
        if (!isSerialSettings(settings))
            continue;
        serialPort.settings.fromString(settings);
        if (serialPort.open("", nullptr))
            return 1;
        // Its port is gone: the board no longer has that connection, and says so.
        const SString reason = "³³errorReopenPort³³Fehler: Der Anschluss " + portOf(settings) +
                               " konnte nicht wieder geöffnet werden: " + serialPort.errorText + "\r\n";
        serialPort.errorText = "";
        disconnect();
        errorText = reason;
        return 0;
    }
    return 1;
}

int SAvrBoard::disconnectData()
{
    clearTexts();
    const int count = connectStack.getCount();
    if (count == 0)
        return 0;
    const SString top = connectStack.getAt(count - 1);
    if (portOf(top) != "data") {
        errorBox("³³errorDisconnectData³³Fehler: SAvrBoard::disconnectData(..) disconnectData(..) aufgerufen ohne "
                 "zugehöriges connectData(..).\r\nconnectStack:\r\n" + connectStack.join("\r\n    "));
        return 0;
    }
    connectStack.removeAt(count - 1);
    return givePortBack(portOf(afterComma(top)));
}

int SAvrBoard::sendData(const SString& text)
{
    return isConnectedData() ? serialPort.write(text) : 0;
}

int SAvrBoard::sendData(const char& byte)
{
    return isConnectedData() ? serialPort.writeByte(static_cast<unsigned char>(byte)) : 0;
}
