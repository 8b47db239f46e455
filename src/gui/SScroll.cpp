// Window scroll bars: each request moves the position, the device's origin, the children that do
// not stay fixed and the picture of the client area.
#include "gui/SScroll.h"

#include <algorithm>
#include <cstdlib>

#include "KIV_UTIL/SError.h"
#include "gui/SApplication.h"
#include "gui/SScrollBar.h"
#include "gui/SWindow.h"

namespace {

// Keeps scroll bars, the device's offset and the child windows of an owner window in step. The
// content size gives a bar its range, and the client area measured in logical units gives its
// page. Windows limits positions itself, so the code writes a position and then reads back what
// the bar accepted. The device's offset holds the position last shown: followPos() and scroll()
// compare it or the old bar position with the new one, and moveView() carries the difference over
// to the view.
constexpr int keepOffset = -2;

// A content of size units takes the positions 0 to size - 1: as large as the page, it scrolls not
// at all.
int lastUnit(int size)
{
    // A size of 500 gives the range 0 to 499. With a page of 200, Windows then allows positions up
    // to 499 - 200 + 1 = 300, which shows the last 200 units.
    return std::max(size - 1, 0);
}

}  // namespace

HWND SScroll::barWindow(int bar, int* code)
{
    SScrollBar* control = bar == SB_VERT ? verticalBar : horizontalBar;
    // An attached bar control takes the place of the window's own bar. Windows addresses it by its
    // own handle with SB_CTL, so handle and code have to be chosen together.
    if (control) {
        *code = SB_CTL;
        return control->handle;
    }
    *code = bar;
    return owner ? owner->handle : nullptr;
}

int SScroll::getScrollInfo(int bar, SCROLLINFO* info)
{
    int code;
    HWND window = barWindow(bar, &code);
    // SCROLLINFO has seven fields of four bytes each, and Windows checks this size before using
    // the structure.
    info->cbSize = 28;
    return GetScrollInfo(window, code, info);
}

int SScroll::setScrollInfo(int bar, SCROLLINFO* info, int redraw)
{
    int code;
    HWND window = barWindow(bar, &code);
    info->cbSize = 28;
    // With this flag Windows greys out a bar that has nothing to scroll; without it the bar
    // disappears and the client area grows.
    if (!hideUnneeded)
        info->fMask |= SIF_DISABLENOSCROLL;
    return SetScrollInfo(window, code, info, redraw & 0xFF);
}

int SScroll::deviceOffset(int bar)
{
    return bar == SB_VERT ? owner->device.getOffsetY() : owner->device.getOffsetX();
}

void SScroll::setDeviceOffset(int bar, int offset)
{
    if (bar == SB_VERT)
        owner->device.setOffset(keepOffset, offset);
    else
        owner->device.setOffset(offset, keepOffset);
}

void SScroll::setSize(int bar, int size)
{
    int& content = contentOf(bar);
    if (content == size)
        return;
    content = size;
    applyContent(bar);
    // Both bars are checked again, because one that appears or vanishes changes the client area
    // the other one measures.
    updatePageSizes();
}

void SScroll::setSizeVer(int size) { setSize(SB_VERT, size); }
void SScroll::setSizeHor(int size) { setSize(SB_HORZ, size); }

void SScroll::update()
{
    if (!owner || (contentHeight == 0 && contentWidth == 0))
        return;
    // A content of 0 means that no size was set for this direction, and its bar is left alone.
    if (contentWidth != 0)
        applyContent(SB_HORZ);
    if (contentHeight != 0)
        applyContent(SB_VERT);
    updatePageSizes();
}

void SScroll::applyContent(int bar)
{
    SCROLLINFO info{};
    info.fMask = SIF_RANGE;
    info.nMin = 0;
    info.nMax = lastUnit(contentOf(bar));
    if (owner) {
        // Range and page go to Windows in one call, so the position is limited once, against
        // values that belong together. Measuring the page needs an owner.
        info.fMask |= SIF_PAGE;
        info.nPage = static_cast<UINT>(pageOf(bar));
    }
    setScrollInfo(bar, &info, 1);
    followPos(bar);
}

int SScroll::pageOf(int bar)
{
    // Measured at each call: a bar that came or went resized the client.
    SSize size = owner->getClientSize();
    SDevice& device = owner->device;
    // The logical coordinate of the client's far edge includes the scroll offset, so the offset is
    // taken off: at one unit per pixel, height 300 and offset 120, the edge lies at 420 and the
    // page is 300. For the vertical bar the sign is dropped first, as y may run upwards.
    int page = bar == SB_VERT ? std::abs(device.deviceToLogicalY(size.height)) - deviceOffset(bar)
                              : std::abs(device.deviceToLogicalX(size.width) - deviceOffset(bar));
    // Less than a pixel beyond the page, say by the rounding of a zoom that fits the content to the
    // client, the content is all in view.
    int pixel = bar == SB_VERT ? std::abs(device.deviceToLogicalY(1) - device.deviceToLogicalY(0))
                               : std::abs(device.deviceToLogicalX(1) - device.deviceToLogicalX(0));
    int content = contentOf(bar);
    // With pixels of 2 units, a content of 401 and a page of 400, the missing unit is less than a
    // pixel. The page is reported as 401, and the bar has nothing to scroll.
    return content > page && content - page < pixel ? content : page;
}

void SScroll::updatePageSizes()
{
    if (!owner)
        return;
    for (int bar : {SB_VERT, SB_HORZ}) {
        if (contentOf(bar) == 0)
            continue;
        int page = pageOf(bar);
        SCROLLINFO info{};
        info.fMask = SIF_PAGE;
        getScrollInfo(bar, &info);
        if (static_cast<int>(info.nPage) != page) {
            info.fMask = SIF_PAGE;
            info.nPage = static_cast<UINT>(page);
            setScrollInfo(bar, &info, 1);
            // A larger page lowers the highest position, so Windows may have moved the bar back.
            followPos(bar);
        }
    }
}

int SScroll::showBar(int bar, int show)
{
    if (!owner || !IsWindow(owner->handle)) {
        if (bar == SB_HORZ)
            error.show("SWindow.scroll.showBarHor(...) kann nur auf ein existierendes Fenster angewendet werden.\r\n"
                       "Bitte führen Sie zuerst create(...) aus.",
                       0, "Fehler !", MB_ICONERROR);
        else
            error.show("SWindow.scroll.showBarVer(...) kann nur auf ein existierendes Fenster angewendet werden.\r\n"
                       "Bitte führen Sie zuerst create(...) aus.",
                       0, "Fehler !", MB_ICONERROR);
        return 0;
    }
    int code;
    HWND window = barWindow(bar, &code);
    int result = ShowScrollBar(window, code, show);
    // Recorded only when Windows carried out the call; scroll() ignores requests for a bar not
    // marked as shown.
    if (result)
        shownOf(bar) = show;
    return result;
}

int SScroll::showBarVer(int show) { return showBar(SB_VERT, show); }
int SScroll::showBarHor(int show) { return showBar(SB_HORZ, show); }

int SScroll::enableBar(int bar, int on)
{
    int code;
    HWND window = barWindow(bar, &code);
    return EnableScrollBar(window, static_cast<UINT>(code), on ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

int SScroll::enableBarVer(int on) { return enableBar(SB_VERT, on); }
int SScroll::enableBarHor(int on) { return enableBar(SB_HORZ, on); }

int SScroll::getPos(int bar)
{
    SCROLLINFO info{};
    info.fMask = SIF_POS;
    return getScrollInfo(bar, &info) ? info.nPos : 0;
}

int SScroll::getPosVer() { return getPos(SB_VERT); }
int SScroll::getPosHor() { return getPos(SB_HORZ); }

void SScroll::setPos(int bar, int pos, int redraw)
{
    if (!owner || !IsWindow(owner->handle))
        return;
    // -1 stands for the end of the content. The range's maximum is passed on and Windows cuts it
    // back to the last full page, for example from 499 to 300 with a page of 200.
    if (pos == -1)
        pos = getRange(bar).max;
    SCROLLINFO info{};
    info.fMask = SIF_POS;
    info.nPos = pos;
    setScrollInfo(bar, &info, redraw);
    // The position is read back, because the bar may have accepted less than was asked for.
    setDeviceOffset(bar, getPos(bar));
}

void SScroll::setPosVer(int pos, int redraw) { setPos(SB_VERT, pos, redraw); }
void SScroll::setPosHor(int pos, int redraw) { setPos(SB_HORZ, pos, redraw); }

SRange SScroll::getRange(int bar)
{
    SCROLLINFO info{};
    info.fMask = SIF_RANGE;
    if (!getScrollInfo(bar, &info))
        return SRange(0, 0);
    return SRange(info.nMin, info.nMax);
}

SRange SScroll::getRangeVer() { return getRange(SB_VERT); }
SRange SScroll::getRangeHor() { return getRange(SB_HORZ); }

void SScroll::setRange(int bar, int min, int max, int redraw)
{
    SCROLLINFO info{};
    info.fMask = SIF_RANGE;
    info.nMin = min;
    info.nMax = max;
    setScrollInfo(bar, &info, redraw);
    followPos(bar);
}

void SScroll::followPos(int bar)
{
    if (!owner)
        return;
    // A difference from the device's offset shows that Windows changed the position. If the
    // content shrinks from 500 to 250 at position 300 with a page of 200, the bar falls back to 50
    // while the offset still says 300, and the view moves by the difference.
    int pos = getPos(bar);
    int old = deviceOffset(bar);
    if (pos == old)
        return;
    moveView(bar, old, pos);
    owner->invalidate();
    // SB_ENDSCROLL moves nothing more: only the owner's scroll hook runs.
    owner->sendMessage(bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, 0);
}

void SScroll::setRangeVer(int min, int max, int redraw) { setRange(SB_VERT, min, max, redraw); }
void SScroll::setRangeHor(int min, int max, int redraw) { setRange(SB_HORZ, min, max, redraw); }

int SScroll::moveView(int bar, int old, int pos)
{
    SDevice& device = owner->device;
    // The distance is in pixels, old minus new. At one pixel per unit with y running down, going
    // from 100 to 130 gives -30, which moves the children up.
    int delta = bar == SB_VERT ? device.logicalToDeviceY(old) - device.logicalToDeviceY(pos)
                               : device.logicalToDeviceX(old) - device.logicalToDeviceX(pos);
    if (bar == SB_VERT && device.getGraphicsMode() == GM_ADVANCED)
        delta = -delta;
    setDeviceOffset(bar, pos);
    // Bit 2 fixes a child against vertical scrolling and bit 1 against horizontal, so flags of 3
    // keep it in place in both directions.
    int fixedBit = bar == SB_VERT ? 2 : 1;
    for (HWND child = GetWindow(owner->handle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SWindow* window = application.getWindow(child);
        // Child windows without an SWindow object are left where they are.
        if (!window || (window->scrollFixedFlags & fixedBit))
            continue;
        SRect rect = window->getWindowRect(0);
        if (bar == SB_VERT)
            window->setWindowRect(rect.x, rect.y + delta, rect.width, rect.height, 0);
        else
            window->setWindowRect(rect.x + delta, rect.y, rect.width, rect.height, 0);
    }
    return delta;
}

void SScroll::onVScroll(unsigned wParam) { scroll(SB_VERT, wParam); }
void SScroll::onHScroll(unsigned wParam) { scroll(SB_HORZ, wParam); }

void SScroll::scroll(int bar, unsigned wParam)
{
    if (!shownOf(bar))
        return;
    SCROLLINFO info{};
    info.fMask = SIF_ALL;
    getScrollInfo(bar, &info);
    int old = info.nPos;
    int pos = old;
    int code = static_cast<int>(LOWORD(wParam));
    switch (code) {
    case SB_LINEUP:
    case SB_LINEDOWN:
    case SB_PAGEUP:
    case SB_PAGEDOWN: {
        // The line codes are 0 and 1 and the page codes 2 and 3, so one comparison picks the step.
        int step = code <= SB_LINEDOWN ? lineStep : pageStep;
        unsigned amount = static_cast<unsigned>(std::abs(step));
        // A negative step is a percentage of the page: -10 with a page of 300 moves 30 units.
        // Without a content size or page, its absolute value is taken as units.
        if (step < 0 && contentOf(bar) > 0 && info.nPage != 0)
            amount = info.nPage * amount / 100;
        pos = code == SB_LINEUP || code == SB_PAGEUP ? pos - static_cast<int>(amount) : pos + static_cast<int>(amount);
        break;
    }
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // nTrackPos has the full 32 bits, while the message itself carries only 16 bits of the
        // position.
        pos = info.nTrackPos;
        break;
    case SB_TOP:
        pos = info.nMin;
        break;
    case SB_BOTTOM:
        pos = info.nMax;
        break;
    default:
        // SB_ENDSCROLL, which followPos() sends, ends here without moving anything.
        return;
    }
    info.fMask = SIF_POS;
    info.nPos = pos;
    setScrollInfo(bar, &info, 1);
    // Read back after limiting: at either end of the range the position stays the same, and
    // nothing has to be moved or painted.
    pos = getPos(bar);
    if (pos == old || !owner)
        return;
    int delta = moveView(bar, old, pos);
    RECT clip;
    SRect inner = owner->getInnerClientRect();
    clip = RECT{inner.x, inner.y, inner.x + inner.width, inner.y + inner.height};
    // Shifts the existing picture and invalidates only the strip that came into view. moveView()
    // has already placed the children, so they are not scrolled again here.
    ScrollWindowEx(owner->handle, bar == SB_VERT ? 0 : delta, bar == SB_VERT ? delta : 0, nullptr, &clip, nullptr,
                   nullptr, SW_ERASE | SW_INVALIDATE);
    // While the thumb is dragged, the uncovered strip is enough to keep up; the other requests
    // repaint the whole client area.
    if (code != SB_THUMBTRACK)
        owner->invalidate();
}
