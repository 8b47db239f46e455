// The mini USB programmer's mode switch: settings, connect and one acknowledged command letter.
#include "TELBO_BRENNIX_PKG/KelvoUsbMini.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/STime.h"
#include "device/KelvoUSB.h"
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
    const int64_t start = STime::getMilliseconds();
    const char* const codes[2] = {PROG_MODE_ACK_1, PROG_MODE_ACK_2};
    SMem reply(0);
    // The acknowledgement stands anywhere in the line.
    const int acknowledged = KelvoUSB::sendAtRates(port, SString(letter), {115200, 19200}, 100, [&](const SMem& line) {
        return line.find(codes[0], 2) >= 0 || line.find(codes[1], 2) >= 0;
    }, reply);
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
