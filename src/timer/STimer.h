// The global service behind window-less timers: thread timers with one common procedure.
#pragma once

#include <cstdint>

#include "platform/MessageQueue.h"
#include "timer/STimerList.h"

class STimerEvent;

class STimer {
public:
    STimer();
    virtual const char* getClassName() const;
    virtual const char* className() const;
    virtual ~STimer();

    // A thread timer of period ms calling receiver; the id, or 0 when the system made no timer.
    int add(int ms, STimerEvent* receiver, int value1, int value2, int oneShot);
    // Ends the timer; an id without record (expired, foreign, 0) is left alone.
    void remove(int timerId);
    void removeAll(STimerEvent* receiver);

    // One tick of a timer: its record is read completely before the receiver is called, so
    // the receiver may stop or start timers, its own included, and may pump messages.
    void onTimer(HWND window, UINT message, int timerId, int time);
    static void timerProc(HWND window, UINT message, uintptr_t timerId, DWORD time);

    STimerList list;
};

// The program's timer service, made after the error object, the localisation table and the
// application object.
extern STimer timer;
