// The USB programmers' command channel: one escape-prefix command on a serial port and its one-line reply.
#pragma once

#include <functional>
#include <initializer_list>

#include "device/SComPort.h"

class KelvoUSB : public SComPort {
public:
    KelvoUSB() = default;
    const char* className() const override { return "KelvoUSB"; }
    ~KelvoUSB() override = default;

    // Opens the port, then sets 500000 baud (fast) or 19200 baud, 8N1.
    int open(const SString& port, HWND notifyWindow, int fast);
    // Sends the frame (escape prefix + command) and reads the reply up to LF within 200 ms;
    // reply (may be null) gets it, LF included, only when it came whole.
    int sendCmd(const SString& command, SString* reply);
    // The text between the first two version markers of the 'v' reply; "" when no whole line
    // came within 400 ms.
    SString getVersion();

    // The escape prefix followed by command.
    static SMem frame(const SString& command);
    // The USB programmers' mode switch: sends the frame of command at each rate in turn until
    // accepted takes a reply line (read up to LF within timeoutMs). The port's settings are
    // saved before the first change of rate and restored after the last. 1 when a line was
    // accepted; reply holds the last one read.
    static int sendAtRates(SComPort& port, const SString& command, std::initializer_list<int> rates, int timeoutMs,
                           const std::function<bool(const SMem&)>& accepted, SMem& reply);
};
