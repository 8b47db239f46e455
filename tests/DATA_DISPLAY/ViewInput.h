// Real input (XTest) for the suites of the test centre's views: Xlib calls its display type Display, the name of the views' base class.
#pragma once

// Included after every other header: Xlib's macros (None, Status, ...) clash with their names.
#include "platform/Gdi.h"
#define Display XlibDisplay
#include "gui/XInput.h"
#undef Display
