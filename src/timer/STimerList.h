// Map from timer id to the record of its window-less timer.
#pragma once

#include "KIV_UTIL/SMap.h"
#include "timer/STimerListEntry.h"

class STimerList : public SMap<int, STimerListEntry> {
public:
    STimerList();
    ~STimerList() override;

    const char* className() const override;
};
