// The number view: each byte as "%02X " or "%03d " on the character grid, wrapped, broken at the newline code, marked.
#include "DATA_DISPLAY/DisplayDigit.h"

#include <algorithm>
#include <cstdio>

#include "KIV_UTIL/SNumList.h"

void DisplayDigit::readNumbers(const SString& text, SNumList& numbers)
{
    SString copy = text;
    copy.replace(" ", ";", 0);
    numbers.split(copy, ";");
}

void DisplayDigit::markListed(ValueList& values, const SString& text)
{
    SNumList numbers;
    readNumbers(text, numbers);
    bool listed[256] = {};
    for (int i = 0; i < numbers.getCount(); ++i)
        if (numbers.getAt(i) >= 0 && numbers.getAt(i) < 256)
            listed[numbers.getAt(i)] = true;
    for (int i = 0; i < values.getCount(); ++i)
        if (listed[values.getAt(i).value & 0xFF])
            values.setMark(i);
}

void DisplayDigit::updateHighlights()
{
    values.clearMark(-1);
    if (!settings.highlightText.isEmpty())
        markListed(values, settings.highlightText);
}

int DisplayDigit::layout(const std::function<void(int index, int line, int column)>& place)
{
    const int width = settings.hexFormat ? 3 : 4;
    int line = 1, column = 0;
    const int count = values.getCount();
    for (int i = 0; i < count; ++i) {
        if (settings.newlineMode == 2 && settings.isNewlineCode(values.getAt(i).value)) {
            contentWidth = std::max(contentWidth, column);
            ++line;
            column = 0;
            continue;
        }
        if (charsPerLine > 0 && column + width > charsPerLine) {
            ++line;
            column = 0;
        }
        place(i, line, column);
        column += width;
    }
    return line;
}

void DisplayDigit::onPaint(SDevice* paintDevice)
{
    SDevice& dc = *paintDevice;
    if (!beginGridPaint(dc))
        return;
    const int cw = charSize.width, ch = charSize.height;
    // Every value is laid out, but only the lines being repainted are drawn.
    int top, bottom;
    paintedRows(dc, top, bottom);
    endGridPaint(layout([&](int index, int line, int column) {
        const int y = (1 - line) * ch;
        if (y >= top || y <= bottom)
            return;
        const Value& value = values.getAt(index);
        char text[8];
        const int length = std::snprintf(text, sizeof text, settings.hexFormat ? "%02X " : "%03d ", value.value & 0xFF);
        if (value.mark)
            dc.setTextColor(settings.markedTextColor, settings.markedBackground);
        else
            dc.setTextColor(settings.textColor, settings.textBackground);
        dc.textOut(column * cw, y, text, length);
    }));
}
