// The run-time layouter's overlay over one control.
#include "gui/SPositioningWnd.h"

#include "gui/PrivateMessages.h"
#include "gui/SResources.h"

namespace {

// Lays a child window with eight handles over a control and moves or resizes both together with
// the mouse. A button press records the handle that was hit, the point and the rectangle at that
// moment. Each later move works out the new rectangle from this record, not from the previous
// step, so rounding to the grid does not add up. The result goes to the overlay and to its target,
// and a store message writes the overlay's rectangle to the shared control positions.
constexpr int cursorOfHandle[10] = {0,           0,          IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW,
                                    IDC_SIZEWE, IDC_SIZENWSE, IDC_SIZENS,  IDC_SIZENESW, IDC_SIZEWE};
constexpr int minimumSize = 10;

}  // namespace

SPositioningWnd::SPositioningWnd()
{
    windowClassName = "KIV_POSITION_WINDOW";
    style = WS_CHILD | WS_VISIBLE;
    exStyle = WS_EX_TOPMOST | WS_EX_TRANSPARENT;
    // Nothing erased, so the control beneath stays visible.
    device.setBackgroundColor(-1);
}

void SPositioningWnd::onPreCreateWindow()
{
    classDescription.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void SPositioningWnd::setTarget(SWindow* control)
{
    target = control;
    designedRect = control->getWindowRect(0);
    minTrackSize = SSize(minimumSize, minimumSize);
    // Three handles have to fit along each edge. A control 24 high gets handles of 24 / 3 = 8,
    // while from 36 upwards they keep their 12.
    if (designedRect.height < 3 * handleHeight)
        handleHeight = designedRect.height / 3;
    if (designedRect.width < 3 * handleWidth)
        handleWidth = designedRect.width / 3;
}

SRect SPositioningWnd::getHandleRect(int handle)
{
    // The client size is read on each call, so painting and hit testing follow a resize at once.
    // Middle handles are centred: with a width of 100 and handles of 12, handle 3 starts at (100 -
    // 12) / 2 = 44.
    SSize size = getClientSize();
    int w = size.width, h = size.height, hw = handleWidth, hh = handleHeight;
    switch (handle) {
    case 2: return SRect(0, 0, hw, hh, 0);
    case 3: return SRect((w - hw) / 2, 0, hw, hh, 0);
    case 4: return SRect(w - hw, 0, hw, hh, 0);
    case 5: return SRect(w - hw, (h - hh) / 2, hw, hh, 0);
    case 6: return SRect(w - hw, h - hh, hw, hh, 0);
    case 7: return SRect((w - hw) / 2, h - hh, hw, hh, 0);
    case 8: return SRect(0, h - hh, hw, hh, 0);
    case 9: return SRect(0, (h - hh) / 2, hw, hh, 0);
    default: return SRect();
    }
}

int SPositioningWnd::hitTest(const SPoint& point)
{
    for (int handle = 2; handle <= 9; ++handle) {
        if (getHandleRect(handle).contains(point))
            return handle;
    }
    return 1;
}

void SPositioningWnd::onPaint(SDevice* paintDevice)
{
    paintDevice->setPen(handleOutline, 1, PS_INSIDEFRAME);
    for (int handle = 2; handle <= 9; ++handle)
        paintDevice->rectangle(getHandleRect(handle), handleOutline, handleFill);
}

void SPositioningWnd::onLButtonDown(int, int x, int y)
{
    // hitTest returns 1 to 9, so a nonzero dragMode also serves as the sign that a drag is
    // running.
    dragMode = hitTest(SPoint(x, y));
    pressPoint = SPoint(x, y);
    pressRect = getWindowRect(0);
    // With the capture, moves keep arriving when the pointer gets ahead of the overlay and leaves
    // it.
    SetCapture(handle);
    setCursor(IDC_HAND);
}

void SPositioningWnd::onLButtonUp(int, int, int)
{
    dragMode = 0;
    ReleaseCapture();
}

void SPositioningWnd::setCursorFor(const SPoint& point)
{
    if (dragMode) {
        setCursor(IDC_HAND);
        return;
    }
    int handle = hitTest(point);
    // The table is indexed by the handle number; its entries 0 and 1 are only fillers, since 1
    // means moving and takes the four-way cursor.
    setCursor(handle >= 2 ? cursorOfHandle[handle] : IDC_SIZEALL);
}

void SPositioningWnd::onMouseMove(int keys, int x, int y)
{
    // Ends a drag whose button release did not arrive here, so that a move without the button
    // changes nothing.
    if (!(keys & MK_LBUTTON))
        dragMode = 0;
    if (dragMode)
        drag(SPoint(x, y));
    setCursorFor(SPoint(x, y));
    // Only the first move after entering recolours the handles and repaints. onMouseLeave clears
    // mouseOver, which arms this again.
    if (!mouseOver) {
        handleFill = 0x00FF00;
        mouseOver = 1;
        trackMouse(1, 0);
        invalidate();
    }
}

void SPositioningWnd::onMouseLeave()
{
    dragMode = 0;
    handleFill = 0xFF0000;
    invalidate();
    mouseOver = 0;
}

void SPositioningWnd::drag(const SPoint& point)
{
    bool free = GetKeyState(VK_LSHIFT) < 0;
    // Cuts down to a multiple of the grid: with a grid of 10, 47 becomes 40. Holding the left
    // Shift key leaves the value as it is.
    auto snap = [&](int v) { return free ? v : (v / grid) * grid; };
    SRect c = getWindowRect(0);
    const SRect& p = pressRect;
    // The point is relative to the overlay, which itself moves during the drag, so both points are
    // brought to a common origin first. Pressed at 5 with the overlay at 100, now at 8 with the
    // overlay at 120: dx = 128 - 105 = 23.
    int dx = (point.x + c.x) - (pressPoint.x + p.x);
    int dy = (point.y + c.y) - (pressPoint.y + p.y);
    if (dx == 0 && dy == 0)
        return;
    SRect q = p;
    if (dragMode == 1) {
        q.x = snap(p.x + dx);
        q.y = snap(p.y + dy);
    }
    if (dragMode == 6 || dragMode == 7 || dragMode == 8)
        q.height = snap(p.height + dy);
    if (dragMode == 2 || dragMode == 3 || dragMode == 4) {
        // The top edge is snapped and the height follows from it, which keeps the bottom edge in
        // place. With y 50, height 40 and dy -13, y becomes 30 and the height 90 - 30 = 60.
        q.y = snap(p.y + dy);
        q.height = p.y + p.height - q.y;
    }
    if (dragMode == 2 || dragMode == 8 || dragMode == 9) {
        // The same for the left edge: the right edge stays where it was at the press.
        q.x = snap(p.x + dx);
        q.width = p.x + p.width - q.x;
    }
    if (dragMode == 4 || dragMode == 5 || dragMode == 6)
        q.width = snap(p.width + dx);
    // Comes after all the cases, so it also catches a negative size from an edge dragged past the
    // opposite one.
    if (q.width < minTrackSize.width)
        q.width = minTrackSize.width;
    if (q.height < minTrackSize.height)
        q.height = minTrackSize.height;
    setWindowRect(q, 1);
    if (target)
        target->setWindowRect(q, 1);
    // c is the rectangle from before this step, the area that overlay and control may just have
    // uncovered.
    if (parent)
        parent->invalidate(c);
}

void SPositioningWnd::storePosition(const SString& section)
{
    SString key = target ? target->getClassName() : "";
    // The key is made of the class name and the requested rectangle, which dragging does not
    // touch, so it stays the same however far the control is moved. Only the value holds the
    // current rectangle.
    key += ",";
    key += requestedRect.toString(",");
    globalResources.controlPositions.setValue(section, key, getWindowRect(0).toString(","));
}

LRESULT SPositioningWnd::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled,
                                 LRESULT result)
{
    SWindow::wndProc(window, message, wParam, lParam, handled, result);
    // lParam carries the section name as a pointer to characters, which must still be valid when
    // the message is handled.
    if (message == KIVM_STORE_POSITIONS && (window == handle || window == nullptr))
        storePosition(reinterpret_cast<const char*>(lParam));
    return DefWindowProc(window, message, wParam, lParam);
}
