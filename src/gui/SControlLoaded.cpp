// Common controls: InitCommonControlsEx with the object's flags before creation.
#include "gui/SControlLoaded.h"

void SControlLoaded::onPreCreateWindow()
{
    INITCOMMONCONTROLSEX init{8, static_cast<DWORD>(commonControlFlags)};
    InitCommonControlsEx(&init);
}
