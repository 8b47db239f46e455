// The IDE's private window messages that more than one of its windows sends or handles.
#pragma once

#include "platform/Controls.h"

// Sent to the main window: lay out its panes again (a page or pane changed its shown flag).
constexpr UINT MAINWND_LAYOUT = 1973;
