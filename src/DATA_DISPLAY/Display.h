// Base of the test centre's data views: polls the receive buffer into its values, lays out lines and scrolls.
#pragma once

#include <functional>
#include <vector>

#include "DATA_DISPLAY/DisplaySettings.h"
#include "DATA_DISPLAY/ValueList.h"
#include "gui/SControlPositioned.h"
#include "timer/STimerEvent.h"

class InputBuffer;

// Everything runs on the user-interface thread: the poll on a window-less 100 ms timer while
// the view is shown, painting and the callers. The receive buffer is the only thing shared
// with another thread, and the poll only reads it.
//
// Drawing is in MM_HIMETRIC (0.01 mm, y up): line L (from 1) and column c of the character
// grid have their top-left corner at c * charSize.width, (1 - L) * charSize.height.
class Display : public STimerEvent, public SControlPositioned {
public:
    Display();
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "Display"; }
    ~Display() override;

    // The poll: every byte that came since the last one becomes a value.
    void onTimer(int timerId, int time, int value1, int value2) override;
    using SWindow::onTimer;
    // Recomputes every mark from the highlight text.
    virtual void updateHighlights() {}
    void onCreateCtrl() override;
    void onHide() override;
    void onShow() override;

    // Drops the values; only bytes that come later are shown.
    void clear();
    // Drops the values and reads the receive buffer again from its first byte.
    void reset();
    // The layout step: the font (once) and the characters per line. The scroll extents follow
    // the lines that a paint lays out.
    void updateMetrics(SDevice& paintDevice);

    DisplaySettings settings;
    int lineCount = 0;      // lines of the last paint
    int contentWidth = 0;   // characters of the widest line
    InputBuffer* inputBuffer = nullptr;  // not owned
    int valueLimit = -1;    // most values kept besides the buffer's bound; -1 none
    ValueList values;
    SSize charSize;         // the largest character cell of the font, logical units
    int pollTimer = -1;
    int charsPerLine = 0;   // 0: lines do not wrap
    long long readIndex = 0;  // number of the next byte to fetch
    int scrollToEnd = 0;    // text and number views: each paint scrolls to the last line

protected:
    // The text and number views: where each line begins (line 1 first), as the last walk over
    // the whole list found them: the value, and whether the line began by wrapping before it.
    struct LineStart {
        int index;
        bool wrapped;
    };
    std::vector<LineStart> lineStarts;
    // The cells a text or number paint draws: the lines firstLine to lastLine, and of them the
    // cells whose top-left corner lies strictly inside the repainted area widened by a cell.
    struct GridArea {
        int left, right, top, bottom;
        int firstLine, lastLine;
        bool holds(int x, int y) const { return x > left && x < right && y < top && y > bottom; }
    };
    // The common start of the text and number paints: nothing while hidden or before the font is
    // measured; the layout step; the layout over the whole list (layOut returns the line count),
    // so that the scroll extents and the scroll to the end hold the lines of this paint; then
    // the cells to draw at the scrolled position.
    int beginGridPaint(SDevice& paintDevice, const std::function<int()>& layOut, GridArea& grid);
    // The font applied once and the cell measured, during a paint.
    void applyFont(SDevice& paintDevice);
    void startPolling();
    void invalidateShown();
    // The client area in logical units, y up: its height is negative.
    SRect logicalClient(SDevice& paintDevice);
};
