// Static texts: transparent by default, subclassed after creation.
#include "gui/SStatic.h"

// Wraps the system's static text class; when the text changes, the parent area behind a
// transparent control is invalidated before the new text is set.
WNDPROC SStatic::savedProc = nullptr;

SStatic::SStatic()
{
    windowClassName = "STATIC";
    style &= ~WS_TABSTOP;
    device.setTextColor(-2, -1);
}

void wipeUnderTransparentControl(SWindow* control)
{
    // A text background of -1, as the constructor sets it, means transparent.
    if (control->parent && control->isWindow() && control->device.getTextBackgroundColor() == -1)
        control->parent->invalidate(control->getWindowRect(0));
}

void SStatic::setWindowText(const SString& text)
{
    wipeUnderTransparentControl(this);
    SWindow::setWindowText(text);
}

void SStatic::onCreateCtrl()
{
    subclass(&savedProc, subclassProc);
}

LRESULT SStatic::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return forward(savedProc, window, message, wParam, lParam, false);
}
