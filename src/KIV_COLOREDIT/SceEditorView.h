// The editor control as its model sees it: repaint requests, coordinates, caret, scrolling and the user's boxes.
#pragma once

#include "KIV_UTIL/SPoint.h"
#include "KIV_UTIL/SRect.h"
#include "KIV_UTIL/SString.h"

// Mouse cursors the plug-ins ask for, with their system values.
constexpr int sceCursorIBeam = 32513;
constexpr int sceCursorHand = 32649;
// The key flag of a mouse message for a held Control key.
constexpr int sceMouseControl = 0x0008;

// The editor control implements this; the model (lines, cursor, undo, plug-ins) calls it and
// never includes a window header. Logical units are those of the editor's drawing device: y
// grows upwards and row r begins at y = -r * line height. invalidateLines and invalidateAll may
// be called from the colouring thread; everything else runs on the user-interface thread.
class SceEditorView {
public:
    virtual ~SceEditorView() = default;

    // Repaints count rows from first (-1: to the end); with recolour the rows are also marked
    // for colouring.
    virtual void invalidateLines(int first, int count, int recolour) = 0;
    virtual void invalidateAll() = 0;
    // A rectangle in device pixels.
    virtual void invalidateRect(const SRect& rect) = 0;
    // Marks count rows from first for colouring and starts the colouring.
    virtual void colourLines(int first, int count) = 0;

    // Between logical units (scrolling included) and device pixels.
    virtual SPoint logicalToDevice(const SPoint& point) = 0;
    virtual SPoint deviceToLogical(const SPoint& point) = 0;
    // The system caret at the top-left of a character cell, in logical units.
    virtual void setCaret(const SPoint& logical) = 0;
    virtual void scrollToCaret() = 0;

    // Scroll positions in logical units; vertical selects the bar.
    virtual int getScrollPos(int vertical) = 0;
    virtual int getScrollMax(int vertical) = 0;
    // With redraw the whole view is painted anew when the position moved.
    virtual void setScrollPos(int vertical, int position, int redraw) = 0;

    // Marks row (-1: none) and, with select set, clears the selection, puts the caret at (row, 0)
    // and scrolls row - 5 to the top.
    virtual void highlightLine(int row, int select) = 0;
    virtual void setModified(int modified) = 0;
    virtual int isKeyDown(int virtualKey) = 0;
    virtual int hasFocus() = 0;
    virtual void setMouseCursor(int cursor) = 0;
    virtual int messageBox(const SString& text, const SString& caption, int type) = 0;
    // Lets the user-interface thread handle its messages for about milliseconds.
    virtual void pumpMessages(int milliseconds) = 0;
};
