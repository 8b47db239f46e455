// The rebar: bands that hold tool bars, and the parent's top margin below them.
#include "gui/SCoolbar.h"

// Keeps a rebar whose bands each hold one tool bar, and tells the parent how much room it takes at
// the top. One band description is filled in the constructor and reused as a template by addBand.
// Adding or removing a band can change the rebar's height, so both end by updating the parent's
// margin.
WNDPROC SCoolbar::savedProc = nullptr;

SCoolbar::SCoolbar()
{
    commonControlFlags = 0x400;  // ICC_COOL_CLASSES
    windowClassName = "ReBarWindow32";
    style = WS_CHILD | WS_VISIBLE | WS_BORDER | RBS_BANDBORDERS | RBS_VARHEIGHT | CCS_NODIVIDER | CCS_NOPARENTALIGN;
    exStyle |= WS_EX_TOPMOST;
    scrollFixedFlags = 3;
    designedRect.height = 40;
    // The rebar checks the structure by this size, so it must be set before a band is inserted.
    band.cbSize = sizeof band;
    // Only fields named in this mask are read; a further field set below needs its flag here too.
    band.fMask = RBBIM_STYLE | RBBIM_COLORS | RBBIM_TEXT | RBBIM_CHILD | RBBIM_CHILDSIZE;
    band.fStyle = RBBS_BREAK | RBBS_CHILDEDGE | RBBS_NOVERT | RBBS_FIXEDBMP | RBBS_NOGRIPPER;
    band.clrFore = 0xFFFFFF;
    band.clrBack = 0xEBB9B9;
    band.cxMinChild = 50;
    band.cyMinChild = 20;
}

void SCoolbar::onCreateCtrl()
{
    subclass(&savedProc, subclassProc);
}

LRESULT SCoolbar::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return forward(savedProc, window, message, wParam, lParam, false);
}

void SCoolbar::updateParentMargin()
{
    if (!parent)
        return;
    SRect rect = getWindowRect(0);
    // The margin is the rebar's lower edge: y 2 and height 40 give 42.
    parent->barMargins.y = rect.y + rect.height;
}

int SCoolbar::addBand(SToolbar* toolbar, const SString& text)
{
    // Child, text and minimum height change with each band; the rest of the template stays. The
    // tool bar needs its window already, as its handle is passed on.
    band.hwndChild = toolbar->handle;
    band.lpText = text.getBuffer();
    band.cyMinChild = static_cast<UINT>(toolbar->buttonHeight);
    // Index -1 appends the band at the end.
    auto result = static_cast<int>(SendMessage(handle, RB_INSERTBAND, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band)));
    updateParentMargin();
    return result;
}

int SCoolbar::removeBand(int index)
{
    auto result = static_cast<int>(SendMessage(handle, RB_DELETEBAND, static_cast<WPARAM>(index), 0));
    updateParentMargin();
    return result;
}

int SCoolbar::getBandCount()
{
    return handle ? static_cast<int>(SendMessage(handle, RB_GETBANDCOUNT, 0, 0)) : 0;
}
