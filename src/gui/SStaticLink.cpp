// Links: a click is a WM_COMMAND to the parent with the link's handle.
#include "gui/SStaticLink.h"

void SStaticLink::onLButtonDown(int, int, int)
{
    if (parent)
        parent->sendMessage(WM_COMMAND, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(handle));
}

void SStaticLink::onMouseMove(int, int, int)
{
    setCursor(IDC_HAND);
}
