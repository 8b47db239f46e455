// A predefined control of the common-control classes, initialised before its window is made.
#pragma once

#include "gui/SControlPredefined.h"

class SControlLoaded : public SControlPredefined {
public:
    SControlLoaded() = default;
    const char* className() const override { return "SControlLoaded"; }
    ~SControlLoaded() override = default;
    void onPreCreateWindow() override;

    int commonControlFlags = 0;  // the ICC_ flags
};
