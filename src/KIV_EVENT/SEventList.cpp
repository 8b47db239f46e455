// The event list of a dispatcher.
#include "KIV_EVENT/SEventList.h"

const char* SEventList::className() const
{
    return "SEventList";
}
