// Group boxes.
#include "gui/SGroupBox.h"

// Sets up a captioned frame, 200 by 200 by default.
SGroupBox::SGroupBox()
{
    style |= BS_GROUPBOX;
    designedRect.width = 200;
    designedRect.height = 200;
}
