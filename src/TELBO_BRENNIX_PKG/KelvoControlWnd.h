// The bootloader board window: the bootloader burn with the board's data checked, or asked for only.
#pragma once

#include "device/SKelvoControlBurnWnd.h"

class KelvoControlWnd : public SKelvoControlBurnWnd {
public:
    KelvoControlWnd() = default;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "KelvoControlWnd"; }
    ~KelvoControlWnd() override = default;

    // Mode "info": notes the board's data, writes them as the result text and stops the
    // transfer. Otherwise the image must fit and the board must carry the configured controller.
    int onBootloaderInfo(SStringList& fields) override;
    SString getPortName() const;

    SString controller;
    SString boardName;
    SString bootloaderVersion;
};
