// The mini USB programmer's mode switch: one escape-prefixed command letter over its command channel.
#pragma once

#include "TELBO_BRENNIX_PKG/Programmer.h"
#include "device/SComPort.h"

class SMapStringToString;

// Runs no jobs; every call runs on the caller's thread.
class KelvoUsbMini : public Programmer {
public:
    KelvoUsbMini() = default;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "KelvoUsbMini"; }
    ~KelvoUsbMini() override = default;

    int config(SMapStringToString& settings) override;
    int connect() override;
    int disconnect() override;
    // 1 when the programmer acknowledged at 115200 or 19200 Bd; answer (may be null) gets the
    // reply, both codes reading alike, trimmed.
    int sendKelvoCmd(char letter, SString* answer);

protected:
    SComPort port;
};
