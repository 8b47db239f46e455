// Window-less timers over the thread timers of the message queue.
#include "timer/STimer.h"

#include "timer/STimerEvent.h"

STimer timer __attribute__((init_priority(104)));

STimer::STimer() = default;

STimer::~STimer() = default;

const char* STimer::getClassName() const
{
    return className();
}

const char* STimer::className() const
{
    return "STimer";
}

int STimer::add(int ms, STimerEvent* receiver, int value1, int value2, int oneShot)
{
    int id = static_cast<int>(SetTimer(nullptr, 0, static_cast<UINT>(ms > 0 ? ms : 0), timerProc));
    if (id == 0)
        return 0;
    STimerListEntry entry;
    entry.receiver = receiver;
    entry.timerId = id;
    entry.value2 = value2;
    entry.value1 = value1;
    entry.oneShot = oneShot;
    list.set(id, entry);
    return id;
}

void STimer::remove(int timerId)
{
    if (list.find(timerId) < 0)
        return;
    list.removeKey(timerId);
    KillTimer(nullptr, static_cast<UINT_PTR>(timerId));
}

void STimer::removeAll(STimerEvent* receiver)
{
    for (int i = list.getCount() - 1; i >= 0; --i) {
        if (list.getValueAt(i).receiver == receiver)
            remove(list.getKeyAt(i));
    }
}

void STimer::onTimer(HWND, UINT, int timerId, int time)
{
    const STimerListEntry& entry = list.get(timerId);
    STimerEvent* receiver = entry.receiver;
    int value1 = entry.value1;
    int value2 = entry.value2;
    if (!receiver)
        // Our procedure without a record: nobody stopped this system timer.
        KillTimer(nullptr, static_cast<UINT_PTR>(timerId));
    else if (entry.oneShot)
        remove(timerId);
    if (receiver)
        receiver->onTimer(timerId, time, value1, value2);
}

void STimer::timerProc(HWND window, UINT message, uintptr_t timerId, DWORD time)
{
    timer.onTimer(window, message, static_cast<int>(timerId), static_cast<int>(time));
}
