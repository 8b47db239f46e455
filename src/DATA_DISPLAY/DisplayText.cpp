// The text view: bytes as Windows-1252 characters on the character grid, line breaks, tabs and highlighted runs.
#include "DATA_DISPLAY/DisplayText.h"

#include <algorithm>
#include <string>

#include "KIV_UTIL/Utf8.h"

namespace {

constexpr const char* middleDot = "\xC2\xB7";

// The glyph of each byte: control bytes, DEL and the unused Windows-1252 codes as a middle dot.
struct Glyphs {
    Glyphs()
    {
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            text[b] = utf8::fromWindows1252(&byte, 1);
            unsigned int codePoint = 0;
            utf8::decode(text[b].data(), static_cast<int>(text[b].size()), &codePoint);
            if (codePoint < 32 || (codePoint >= 127 && codePoint < 160))
                text[b] = middleDot;
        }
    }
    std::string text[256];
};

const Glyphs& glyphs()
{
    static const Glyphs shared;
    return shared;
}

// The highlight text as the Windows-1252 bytes that show it; -1 for a character none shows.
std::basic_string<int> searchedBytes(const SString& text)
{
    std::basic_string<int> bytes;
    const char* s = text.getBuffer();
    for (int at = 0; at < text.getLength();) {
        unsigned int codePoint = 0;
        at += utf8::decode(s + at, text.getLength() - at, &codePoint);
        bytes += utf8::windows1252Byte(codePoint);
    }
    return bytes;
}

}  // namespace

void DisplayText::updateHighlights()
{
    values.clearMark(-1);
    const std::basic_string<int> searched = searchedBytes(settings.highlightText);
    const int length = static_cast<int>(searched.size());
    if (length == 0)
        return;
    const int count = values.getCount();
    for (int at = 0; at + length <= count;) {
        int matched = 0;
        // The text holds no zero: a zero byte matches nothing.
        while (matched < length && values.getAt(at + matched).value == searched[static_cast<size_t>(matched)])
            ++matched;
        if (matched < length) {
            ++at;
            continue;
        }
        for (int i = 0; i < length; ++i)
            values.setMark(at + i);
        at += length;
    }
}

void DisplayText::onPaint(SDevice* paintDevice)
{
    SDevice& dc = *paintDevice;
    auto layOut = [&] { return layout([](int, int, int) {}); };
    GridArea grid;
    if (!beginGridPaint(dc, layOut, grid))
        return;
    const int cw = charSize.width, ch = charSize.height;
    auto draw = [&](int index, int line, int column) {
        const int x = column * cw, y = (1 - line) * ch;
        if (!grid.holds(x, y))
            return;
        const Value& value = values.getAt(index);
        if (value.mark)
            dc.setTextColor(settings.markedTextColor, settings.markedBackground);
        else
            dc.setTextColor(settings.textColor, settings.textBackground);
        const std::string& glyph = glyphs().text[value.value & 0xFF];
        dc.textOut(x, y, glyph.data(), static_cast<int>(glyph.size()));
    };
    layoutLines(grid.firstLine, grid.lastLine, draw);
}
