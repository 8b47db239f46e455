// One running window-less timer: its receiver, id, values and one-shot flag.
#pragma once

class STimerEvent;

class STimerListEntry {
public:
    STimerListEntry();
    STimerListEntry(const STimerListEntry& other);
    STimerListEntry& operator=(const STimerListEntry& other);

    virtual const char* getClassName() const;
    virtual const char* className() const;
    virtual ~STimerListEntry();

    STimerEvent* receiver;
    int timerId;
    int value2;
    int value1;
    int oneShot;
};
