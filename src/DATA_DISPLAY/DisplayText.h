// The data view that shows the received bytes as characters, with occurrences of the highlight text marked.
#pragma once

#include <algorithm>
#include <climits>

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
    // Returns the number of lines; notes where each line begins (lineStarts) and widens
    // contentWidth to the longest line ended by the code.
    template <typename Place>
    int layout(Place&& place)
    {
        lineStarts.assign(1, LineStart{0, false});
        return walk(0, 1, INT_MAX, place, true);
    }
    // After a layout: places the values of the lines firstLine to lastLine as it placed them.
    template <typename Place>
    void layoutLines(int firstLine, int lastLine, Place&& place)
    {
        walk(lineStarts[static_cast<size_t>(firstLine - 1)].index, firstLine, lastLine, place, false);
    }

private:
    // From value first, which begins line `line` at column 0, to the end of line lastLine.
    template <typename Place>
    int walk(int first, int line, int lastLine, Place& place, bool noteLines)
    {
        int column = 0;
        const int count = values.getCount();
        for (int i = first; i < count; ++i) {
            const int byte = values.getAt(i).value & 0xFF;
            const int newlineCode = settings.isNewlineCode(byte);
            bool ends;
            if (newlineCode && settings.newlineMode == 2) {
                contentWidth = std::max(contentWidth, column);
                ends = true;
            } else if (byte == '\t' && !newlineCode) {
                // The newline code in the other modes is a character like any other, even a tab.
                column = (column / 8 + 1) * 8;
                ends = charsPerLine > 0 && column >= charsPerLine;
            } else {
                place(i, line, column);
                ends = ++column == charsPerLine;
            }
            if (!ends)
                continue;
            if (line == lastLine)
                break;
            ++line;
            column = 0;
            if (noteLines)
                lineStarts.push_back(LineStart{i + 1, false});
        }
        return line;
    }
};
