// The command channel of the USB programmers.
#include "device/KelvoUSB.h"

#include "KIV_SYSTEM/SDebug.h"
#include "device/ProgrammerCodes.h"

SMem KelvoUSB::frame(const SString& command)
{
    static const unsigned char prefix[PROG_ESCAPE_LENGTH] = PROG_ESCAPE_PREFIX;
    SMem bytes(0);
    bytes.append(prefix, PROG_ESCAPE_LENGTH);
    bytes.append(command.getBuffer(), command.getLength());
    return bytes;
}

int KelvoUSB::sendAtRates(SComPort& port, const SString& command, std::initializer_list<int> rates, int timeoutMs,
                          const std::function<bool(const SMem&)>& accepted, SMem& reply)
{
    // A port that is gone has no rate to change.
    if (!port.isOpen())
        return 0;
    const SMem bytes = frame(command);
    int acknowledged = 0;
    // A device that answers at the rate the port already has is reached without changing it.
    bool changed = false;
    for (int baud : rates) {
        if (baud != port.settings.baudRate) {
            if (!changed)
                port.saveState();
            changed = true;
            port.settings.baudRate = baud;
            port._setState();
        }
        port.purge();
        port.write(bytes);
        if (port.read(reply, timeoutMs, SString("\n")) && accepted(reply)) {
            acknowledged = 1;
            break;
        }
    }
    if (changed)
        port.restore();
    return acknowledged;
}

int KelvoUSB::open(const SString& port, HWND notifyWindow, int fast)
{
    if (!SComPort::open(port, notifyWindow))
        return 0;
    return configure(settings.port + (fast ? ",500000,N,8,1" : ",19200,N,8,1"));
}

int KelvoUSB::sendCmd(const SString& command, SString* reply)
{
    const SMem bytes = frame(command);
    purge();
    const int written = write(bytes);
    debug.printf("KelvoUSB::sendCmd(..) write ok=%d :", written);
    SString text;
    const int ok = written ? read(text, 200, SString("\n")) : 0;
    SString line;
    line.format("KelvoUSB::sendCmd(..) ok=%d :", ok);
    line += SString::fromBytes(reinterpret_cast<const char*>(bytes.getBuffer()), bytes.getSize());
    line += " -> ";
    line += text;
    debug.print(line);
    if (ok && reply)
        *reply = text;
    return ok;
}

SString KelvoUSB::getVersion()
{
    SString text;
    purge();
    if (!write(frame(SString(char(PROG_CMD_VERSION)))) || !read(text, 400, SString("\n"))) {
        // A line cut off by the time-out comes back as it came, for the caller to judge.
        debug.print("KelvoUSB-Version: " + text);
        return text;
    }
    const char marker = static_cast<char>(PROG_VERSION_MARKER);
    SString version;
    const int first = text.find(marker);
    if (first >= 0) {
        const int second = text.find(marker, first + 1);
        version = second >= 0 ? text.mid(first + 1, second - first - 1) : text.mid(first + 1);
    }
    debug.print("KelvoUSB-Version: " + version);
    return version;
}
