// Timer id to timer record map.
#include "timer/STimerList.h"

STimerList::STimerList() = default;

STimerList::~STimerList() = default;

const char* STimerList::className() const
{
    return "STimerList";
}
