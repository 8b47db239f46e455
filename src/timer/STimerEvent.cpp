// Window-less timer receivers: starting and stopping through the global timer service.
#include "timer/STimerEvent.h"

#include "timer/STimer.h"

const char* STimerEvent::getClassName() const
{
    return className();
}

const char* STimerEvent::className() const
{
    return "STimerEvent";
}

STimerEvent::~STimerEvent()
{
    stopAllTimers();
}

int STimerEvent::startTimer(int ms, int value1, int value2, int oneShot)
{
    return timer.add(ms, this, value1, value2, oneShot);
}

void STimerEvent::stopTimer(int timerId)
{
    timer.remove(timerId);
}

void STimerEvent::stopAllTimers()
{
    timer.removeAll(this);
}
