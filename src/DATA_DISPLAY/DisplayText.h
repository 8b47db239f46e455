// The data view that shows the received bytes as characters, with occurrences of the highlight text marked.
#pragma once

#include <functional>

#include "DATA_DISPLAY/Display.h"

class DisplayText : public Display {
public:
    DisplayText() = default;
    const char* className() const override { return "DisplayText"; }
    ~DisplayText() override = default;

    void updateHighlights() override;
    void onPaint(SDevice* paintDevice) override;
    // Places every value on the grid of the current characters per line: place(index, line,
    // column) for each value that is drawn (not for a tab or a line-ending newline code).
    // Returns the number of lines; widens contentWidth to the longest line ended by the code.
    int layout(const std::function<void(int index, int line, int column)>& place);
};
