// The record of one window-less timer.
#include "timer/STimerListEntry.h"

STimerListEntry::STimerListEntry() : receiver(nullptr), timerId(0), value2(0), value1(0), oneShot(0) {}

STimerListEntry::STimerListEntry(const STimerListEntry& other) = default;

STimerListEntry& STimerListEntry::operator=(const STimerListEntry& other) = default;

STimerListEntry::~STimerListEntry() = default;

const char* STimerListEntry::getClassName() const
{
    return className();
}

const char* STimerListEntry::className() const
{
    return "STimerListEntry";
}
