// Base of every object that receives window-less timer callbacks.
#pragma once

// Timers run on the user-interface thread and call back only while it dispatches messages.
class STimerEvent {
public:
    virtual void onTimer(int timerId, int time, int value1, int value2) = 0;
    virtual const char* getClassName() const;
    virtual const char* className() const;
    // Stops the receiver's timers, so no callback reaches a destroyed object.
    virtual ~STimerEvent();

    // Returns the timer id, 0 when no timer could be made.
    int startTimer(int ms, int value1, int value2, int oneShot);
    void stopTimer(int timerId);
    void stopAllTimers();
};
