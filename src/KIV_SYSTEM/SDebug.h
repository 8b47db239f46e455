// The diagnostic channel: one line per call, sent over TCP to a monitor on port 5001 of this machine.
#pragma once

#include <atomic>
#include <mutex>

#include "KIV_SYSTEM/SNetworkStreamTcp.h"

class SDebug : public SNetworkStreamTcp {
public:
    SDebug();
    const char* className() const override;

    // One line; outside text goes here (or through printf with "%s"), never in place of a format.
    void print(const SString& text);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Opens the connection on the first call only; 1 while connected.
    int connect();

    // Non-zero: nothing is sent. Set at construction; a program clears it to switch the channel on.
    std::atomic<int> off{1};

private:
    int connectLocked();

    int debugPort = 5001;
    SString hostText;
    int connectionState = 0;  // 0 not tried, 1 connected, 2 failed for good
    // The user-interface thread and workers print: one connection attempt, whole lines.
    std::mutex lineMutex;
};

extern SDebug debug;
