// Skinned buttons: the skin read once before creation, each paint choosing its colours from the
// item state and the mouse, the default button's double border and Enter.
#include "gui/SButton.h"

#include "KIV_SYSTEM/SDebug.h"
#include "gui/SResources.h"
#include "platform/OwnerDraw.h"

namespace {

// The skin's built-in colours, for a style that holds fewer than four.
const char* const normalFallback = "#8c8ca0,#464650,#ffffff,#ffffff";
const char* const selectedFallback = "#505082,#464650,#a0a0ff,#a0a0ff";
// Face and outer border equal the normal set, so with these colours hovering shows only in the
// inner border and the text.
const char* const mouseOverFallback = "#8c8ca0,#464650,#a0ffa0,#a0ffa0";
const char* const disabledFallback = "#8c8ca0,#888899,#bbbbcc,#4c4c6c";

// drawItem reads indices 0 to 3, so a shorter set must not reach it; colours beyond the fourth are
// ignored.
constexpr int colourCount = 4;
// A COLORREF keeps blue in the high byte: blue 255, green 180, red 180, a light blue.
constexpr COLORREF focusLine = 0xFFB4B4;

}  // namespace

SButton::SButton()
{
    // Makes the system ask for each paint instead of drawing the button itself; it has to be in
    // the style before creation.
    style |= BS_OWNERDRAW;
}

void SButton::readColors(const char* styleName, SNumList& colors, const char* fallback)
{
    colors.split(globalResources.getStyle(styleName), ",");
    if (colors.getCount() >= colourCount)
        return;
    // Read once for the button's life: the fault is told once, and every paint has its colours.
    debug.printf("SButton: Der Stil \"%s\" hat %d statt 4 Farben; es werden die Standardfarben verwendet.", styleName,
                 colors.getCount());
    colors.split(fallback, ",");
}

void SButton::onPreCreateCtrl()
{
    SString form = globalResources.getStyle("SButton-form");
    // Without a form style the corners are square.
    if (form.isEmpty())
        cornerSize.set(0, 0);
    else
        cornerSize.parse(form, ",");
    readColors("SButton-normal", normalColors, normalFallback);
    readColors("SButton-selected", selectedColors, selectedFallback);
    readColors("SButton-mouseover", mouseOverColors, mouseOverFallback);
    readColors("SButton-disabled", disabledColors, disabledFallback);
}

void SButton::drawItem(const SRect& rect, unsigned itemState, HDC dc)
{
    device.beginPaint(dc);
    SNumList* colors = &normalColors;
    // The order sets the priority: disabled beats pressed, and pressed beats the mouse being over
    // the button.
    if (itemState & (ODS_GRAYED | ODS_DISABLED))
        colors = &disabledColors;
    else if (itemState & ODS_SELECTED)
        colors = &selectedColors;
    else if (mouseOver)
        colors = &mouseOverColors;
    int border = defaultButton ? 2 : 1;
    // Leaves room for the borders. In a 100 by 30 item a normal button fills 99 by 29 from (1,1).
    // A default button uses 98 by 28 three times: the face from (1,1), a second inner border from
    // (2,2) and the outer border from (0,0).
    SRect p(rect.x, rect.y, rect.width - border, rect.height - border, 0);
    p.x += 1;
    p.y += 1;
    device.roundRect(p, cornerSize, colors->getAt(2), colors->getAt(0));
    if (defaultButton) {
        p.x += 1;
        p.y += 1;
        device.roundRect(p, cornerSize, colors->getAt(2), -1);
    }
    device.setFillColor(-1);
    // The outer border goes back to the item's corner and is drawn last, over the face and inner
    // border.
    p.x = rect.x;
    p.y = rect.y;
    device.roundRect(p, cornerSize, colors->getAt(1), -1);
    SRect textRect(rect.x + 3, rect.y, rect.width - 6, rect.height, 0);
    device.setTextColor(colors->getAt(3), -1);
    device.drawText(textRect, getWindowText(), "hve");
    if (itemState & ODS_FOCUS) {
        // In a 100 by 30 item at the origin the line runs from x 6 to 94 at y 26.
        int y = rect.y + rect.height - 4;
        device.line(rect.x + 6, y, rect.x + rect.width - 6, y, static_cast<int>(focusLine));
    }
    device.endPaint();
}

void SButton::redraw()
{
    invalidate();
}

LRESULT SButton::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    // Messages for other windows can arrive here as well, and two null handles would compare
    // equal, hence the second test.
    if (window == handle && handle) {
        if (message == KIVM_DRAWITEM) {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            drawItem(SRect(item->rcItem), item->itemState, item->hDC);
            return 1;
        }
        if (message == KIVM_SET_DEFAULT_BUTTON) {
            // The id of the new default button is sent to all siblings, so the old one clears
            // itself in the same round. An lParam of 0 clears them all.
            int wanted = lParam != 0 && lParam == id ? 1 : 0;
            if (wanted != defaultButton) {
                defaultButton = wanted;
                redraw();
            }
        } else if (message == KIVM_DEFAULT_KEY && lParam == 0 && defaultButton) {
            // A key with lParam 0 is meant for the default button. The base class sees it too, but
            // it looks for BS_DEFPUSHBUTTON in the low style word, which BS_OWNERDRAW excludes, so
            // only one click results. Hidden or disabled buttons ignore the key.
            DWORD now = getStyle();
            if ((now & WS_VISIBLE) && !(now & WS_DISABLED))
                click();
        }
    }
    return SButtonCtrl::wndProc(window, message, wParam, lParam, handled, result);
}

void SButton::setDefault()
{
    // Before creation the flag is simply stored. Afterwards the change goes through the parent, so
    // that the previous default button loses its border.
    if (!created) {
        defaultButton = 1;
        return;
    }
    if (parent)
        parent->sendToChildren(KIVM_SET_DEFAULT_BUTTON, 0, id);
}

int SButton::getState()
{
    return static_cast<int>(sendMessage(BM_GETSTATE, 0, 0));
}

void SButton::onMouseMove(int, int, int)
{
    // Tracking is requested once per entry, not on each move. It is what brings onMouseLeave,
    // which resets the flag and so lets the next entry ask again.
    if (!mouseOver) {
        mouseOver = 1;
        trackMouse(1, 0);
        redraw();
    }
    setCursor(IDC_HAND);
}

void SButton::onMouseLeave()
{
    mouseOver = 0;
    redraw();
}
