// The data view that shows the received bytes as hexadecimal or decimal numbers, with listed values marked.
#pragma once

#include <algorithm>
#include <climits>

#include "DATA_DISPLAY/Display.h"

class SNumList;

class DisplayDigit : public Display {
public:
    DisplayDigit() = default;
    const char* className() const override { return "DisplayDigit"; }
    ~DisplayDigit() override = default;

    void updateHighlights() override;
    void onPaint(SDevice* paintDevice) override;
    // As the text view's layout, for numbers of 3 (hexadecimal) or 4 (decimal) characters.
    template <typename Place>
    int layout(Place&& place)
    {
        lineStarts.assign(1, LineStart{0, false});
        return walk(LineStart{0, false}, 1, INT_MAX, place, true);
    }
    // After a layout: places the values of the lines firstLine to lastLine as it placed them.
    template <typename Place>
    void layoutLines(int firstLine, int lastLine, Place&& place)
    {
        walk(lineStarts[static_cast<size_t>(firstLine - 1)], firstLine, lastLine, place, false);
    }

    // The numbers of a highlight text: separated by blanks or ";", each decimal, "0x" hexadecimal
    // or "0b" binary; an empty piece between two separators is 0, one at the end is dropped.
    static void readNumbers(const SString& text, SNumList& numbers);
    // Marks every value that one of the numbers equals.
    static void markListed(ValueList& values, const SString& text);

private:
    // From the start of line `line` to the end of line lastLine.
    template <typename Place>
    int walk(LineStart start, int line, int lastLine, Place& place, bool noteLines)
    {
        const int width = settings.hexFormat ? 3 : 4;
        int column = 0;
        // A line begun by wrapping before a number does not wrap again before it.
        bool wrapped = start.wrapped;
        const int count = values.getCount();
        for (int i = start.index; i < count; ++i) {
            const bool code = settings.newlineMode == 2 && settings.isNewlineCode(values.getAt(i).value);
            if (code)
                contentWidth = std::max(contentWidth, column);
            if (code || (!wrapped && charsPerLine > 0 && column + width > charsPerLine)) {
                if (line == lastLine)
                    break;
                ++line;
                column = 0;
                if (noteLines)
                    lineStarts.push_back(code ? LineStart{i + 1, false} : LineStart{i, true});
            }
            wrapped = false;
            if (code)
                continue;
            place(i, line, column);
            column += width;
        }
        return line;
    }
};
