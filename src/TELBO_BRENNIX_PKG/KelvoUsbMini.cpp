// The mini USB programmer's mode switch: settings, connect and one acknowledged command letter.
#include "TELBO_BRENNIX_PKG/KelvoUsbMini.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/STime.h"
#include "device/ProgrammerCodes.h"

int KelvoUsbMini::config(SMapStringToString& settings)
{
    takeSettings(settings, port.settings);
    return 1;
}

int KelvoUsbMini::connect()
{
    return openPort(port);
}

int KelvoUsbMini::disconnect()
{
    port.close(0);
    return 1;
}

int KelvoUsbMini::sendKelvoCmd(char letter, SString* answer)
{
    // A port that is gone has no rate to change.
    if (!port.isOpen())
        return 0;
    const int64_t start = STime::getMilliseconds();
    int acknowledged = 0;
    const unsigned char command[PROG_ESCAPE_LENGTH + 1] = {PROG_ESCAPE_0, PROG_ESCAPE_1, PROG_ESCAPE_2,
                                                           PROG_ESCAPE_3, PROG_ESCAPE_4, PROG_ESCAPE_5,
                                                           PROG_ESCAPE_6, static_cast<unsigned char>(letter)};
    const char* const codes[2] = {PROG_MODE_ACK_1, PROG_MODE_ACK_2};
    SMem reply(0);
    port.saveState();
    for (int baud : {115200, 19200}) {
        port.settings.baudRate = baud;
        port._setState();
        port.purge();
        port.write(command, PROG_ESCAPE_LENGTH + 1);
        if (port.read(reply, 100, "\n") &&
            (reply.find(codes[0], 2) >= 0 || reply.find(codes[1], 2) >= 0)) {
            acknowledged = 1;
            break;
        }
    }
    port.restore();
    SString text = SString::fromBytes(reinterpret_cast<const char*>(reply.getBuffer()), reply.getSize());
    debug.print(SString().format("KelvoUsbMini::sendKelvoCmd(..) CMD: %c, Dauer: %d ms,ok=%d, Answer: ", letter,
                                 int(STime::getMilliseconds() - start), acknowledged) +
                text);
    if (acknowledged && answer) {
        // Both codes read alike from here on.
        reply.replace(codes[0][0], codes[1][0]);
        text = SString::fromBytes(reinterpret_cast<const char*>(reply.getBuffer()), reply.getSize());
        *answer = text.trim();
    }
    return acknowledged;
}
