// The tab window's child list.
#include "KIV_TAB_WINDOW/WindowList.h"

const char* WindowList::className() const
{
    return "WindowList";
}
