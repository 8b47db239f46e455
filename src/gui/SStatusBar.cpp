// Status bars: parts, texts, tips and the part clicked.
#include "gui/SStatusBar.h"

#include <vector>

#include "KIV_UTIL/SNumList.h"
#include "gui/SScrollBar.h"

// Wraps the system status bar, which is either simple, with one text, or divided into parts by
// setParts. The other methods ask isSimple first where the two modes differ. Clicks come back from
// the parent through onReflectNotify and end in onClick.
WNDPROC SStatusBar::savedProc = nullptr;

SStatusBar::SStatusBar()
{
    commonControlFlags = ICC_BAR_CLASSES;
    windowClassName = "msctls_statusbar32";
    style = WS_CHILD | WS_CLIPSIBLINGS | SBARS_TOOLTIPS;
    exStyle |= WS_EX_TOPMOST;
    scrollFixedFlags = 3;
}

void SStatusBar::onCreateCtrl()
{
    subclass(&savedProc, subclassProc);
    if (parent)
        addToBarMargin(this, &parent->barMargins.height, getWindowRect(0).height);
}

LRESULT SStatusBar::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return forward(savedProc, window, message, wParam, lParam, false);
}

int SStatusBar::onReflectNotify(int code, NMHDR* header)
{
    // Notification codes are negative numbers in unsigned form, hence the cast before comparing.
    if (static_cast<UINT>(code) != NM_CLICK)
        return 0;
    onClick(static_cast<int>(reinterpret_cast<NMMOUSE*>(header)->dwItemSpec));
    return 1;
}

void SStatusBar::onClick(int) {}

int SStatusBar::isSimple()
{
    return sendMessage(SB_ISSIMPLE, 0, 0) != 0;
}

int SStatusBar::setParts(const SString& widths)
{
    SString text = widths;
    // The closing -1, which stretches the last part to the right edge, is cut off here and added
    // again below, so callers may give it or not: "100,200" and "100,200,-1" both give the edges
    // 100, 200, -1, three parts.
    int cut = text.find(SString(",-1"), 0, 0);
    if (cut >= 0)
        text = text.left(cut);
    SNumList edges;
    edges.split(text, ",");
    edges.add(-1);
    if (edges.getCount() < 2) {
        sendMessage(SB_SIMPLE, 1, 0);
        return 0;
    }
    sendMessage(SB_SIMPLE, 0, 0);
    std::vector<int> array;
    for (int i = 0; i < edges.getCount(); ++i)
        array.push_back(edges.getAt(i));
    return sendMessage(SB_SETPARTS, array.size(), reinterpret_cast<LPARAM>(array.data())) != 0;
}

int SStatusBar::getPartCount()
{
    if (isSimple())
        return 0;
    // With a null array the message only returns the count.
    return static_cast<int>(sendMessage(SB_GETPARTS, 128, 0));
}

int SStatusBar::setText(int part, const SString& text, int type)
{
    // The part sits in the low byte and the drawing type above it: part 2 with SBT_POPOUT (0x0200)
    // gives 0x0202.
    WPARAM wParam = isSimple() ? static_cast<WPARAM>(type) : static_cast<WPARAM>(part | type);
    return sendMessage(SB_SETTEXT, wParam, reinterpret_cast<LPARAM>(static_cast<const char*>(text))) != 0;
}

int SStatusBar::setTipText(int part, const SString& text)
{
    if (isSimple())
        return 0;
    return sendMessage(SB_SETTIPTEXT, static_cast<WPARAM>(part),
                       reinterpret_cast<LPARAM>(static_cast<const char*>(text))) != 0;
}
