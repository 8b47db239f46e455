// The number view: each byte as "%02X " or "%03d " on the character grid, wrapped, broken at the newline code, marked.
#include "DATA_DISPLAY/DisplayDigit.h"

#include <algorithm>
#include <cstdio>

#include "KIV_UTIL/SNumList.h"

namespace {

// The text of every byte, "%02X " and "%03d ".
struct NumberTexts {
    NumberTexts()
    {
        for (int b = 0; b < 256; ++b) {
            std::snprintf(hex[b], sizeof hex[b], "%02X ", b & 0xFF);
            std::snprintf(decimal[b], sizeof decimal[b], "%03d ", b & 0xFF);
        }
    }
    char hex[256][4];
    char decimal[256][5];
};

const NumberTexts& numberTexts()
{
    static const NumberTexts shared;
    return shared;
}

}  // namespace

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

void DisplayDigit::onPaint(SDevice* paintDevice)
{
    SDevice& dc = *paintDevice;
    auto layOut = [&] { return layout([](int, int, int) {}); };
    GridArea grid;
    if (!beginGridPaint(dc, layOut, grid))
        return;
    const int cw = charSize.width, ch = charSize.height;
    const NumberTexts& texts = numberTexts();
    const int length = settings.hexFormat ? 3 : 4;
    // Of the lines being repainted every number is drawn; the system clips.
    auto draw = [&](int index, int line, int column) {
        const int y = (1 - line) * ch;
        if (y >= grid.top || y <= grid.bottom)
            return;
        const Value& value = values.getAt(index);
        if (value.mark)
            dc.setTextColor(settings.markedTextColor, settings.markedBackground);
        else
            dc.setTextColor(settings.textColor, settings.textBackground);
        const int byte = value.value & 0xFF;
        dc.textOut(column * cw, y, settings.hexFormat ? texts.hex[byte] : texts.decimal[byte], length);
    };
    layoutLines(grid.firstLine, grid.lastLine, draw);
}
