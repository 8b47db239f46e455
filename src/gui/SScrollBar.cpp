// Scroll-bar controls: hidden at creation, fixed while their parent scrolls, their thickness a bar margin.
#include "gui/SScrollBar.h"

// Turns a system scroll bar into a control that takes room from its parent. onCreateCtrl
// subclasses it first, then books its thickness; addToBarMargin does the sum for other bar
// controls too.
WNDPROC SScrollBar::savedProc = nullptr;

SScrollBar::SScrollBar()
{
    commonControlFlags = ICC_BAR_CLASSES;
    windowClassName = "SCROLLBAR";
    style = WS_CHILD | WS_CLIPSIBLINGS;
    exStyle |= WS_EX_TOPMOST;
    scrollFixedFlags = 3;
}

void addToBarMargin(SWindow* bar, int* margin, int thickness)
{
    if (bar->parent)
        *margin += thickness;
}

void SScrollBar::onCreateCtrl()
{
    subclass(&savedProc, subclassProc);
    if (!parent)
        return;
    SRect rect = getWindowRect(0);
    // A vertical bar narrows the parent's client area, a horizontal one lowers its height.
    if (style & SBS_VERT)
        addToBarMargin(this, &parent->barMargins.width, rect.width);
    else
        addToBarMargin(this, &parent->barMargins.height, rect.height);
}

LRESULT SScrollBar::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return forward(savedProc, window, message, wParam, lParam, false);
}
