// A window's two scroll bars (its own or two scroll-bar controls): ranges and pages in step with
// the client size, scroll requests turned into positions, the device origin, children and client
// area moved along.
#pragma once

#include "KIV_UTIL/SRange.h"
#include "platform/ScrollBar.h"

class SWindow;
class SScrollBar;

class SScroll {
public:
    SScroll() = default;
    SScroll(const SScroll&) = delete;
    SScroll& operator=(const SScroll&) = delete;

    virtual void onHScroll(unsigned wParam);
    virtual void onVScroll(unsigned wParam);
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SScroll"; }
    virtual ~SScroll() = default;

    void setSizeVer(int size);
    void setSizeHor(int size);
    void update();
    int showBarVer(int show);
    int showBarHor(int show);
    int enableBarVer(int on);
    int enableBarHor(int on);
    int getPosVer();
    int getPosHor();
    void setPosVer(int pos, int redraw);
    void setPosHor(int pos, int redraw);
    SRange getRangeVer();
    SRange getRangeHor();
    void setRangeVer(int min, int max, int redraw);
    void setRangeHor(int min, int max, int redraw);
    // bar: SB_HORZ or SB_VERT; a scroll-bar control set for that axis takes the call as SB_CTL.
    int getScrollInfo(int bar, SCROLLINFO* info);
    int setScrollInfo(int bar, SCROLLINFO* info, int redraw);
    void updatePageSizes();

    SWindow* owner = nullptr;
    int hideUnneeded = 0;  // 0: a bar with nothing to scroll stays, disabled
    int lineStep = -10;  // negative: per cent of the page
    int pageStep = -90;
    SScrollBar* verticalBar = nullptr;  // not owned; null: the window's own bar
    SScrollBar* horizontalBar = nullptr;
    int contentHeight = 0;
    int contentWidth = 0;
    int horizontalShown = 0;
    int verticalShown = 0;

private:
    // The window and bar code that carry the axis.
    HWND barWindow(int bar, int* code);
    int& contentOf(int bar) { return bar == SB_VERT ? contentHeight : contentWidth; }
    int& shownOf(int bar) { return bar == SB_VERT ? verticalShown : horizontalShown; }
    void setSize(int bar, int size);
    // The content's range and its page in one step: a range set before its page could show or hide
    // the bar for a moment, and the client would resize for nothing.
    void applyContent(int bar);
    // The client's extent in logical units along the bar.
    int pageOf(int bar);
    int showBar(int bar, int show);
    int enableBar(int bar, int on);
    int getPos(int bar);
    void setPos(int bar, int pos, int redraw);
    SRange getRange(int bar);
    void setRange(int bar, int min, int max, int redraw);
    void scroll(int bar, unsigned wParam);
    // Moves the device origin from old to pos and the children that scroll along; the distance in
    // device units.
    int moveView(int bar, int old, int pos);
    // The view follows a position the system clamped after a change of range or page.
    void followPos(int bar);
    int deviceOffset(int bar);
    void setDeviceOffset(int bar, int offset);
};
