// The receiver list of a dispatcher.
#include "KIV_EVENT/SEventHandlerList.h"

const char* SEventHandlerList::className() const
{
    return "SEventHandlerList";
}
