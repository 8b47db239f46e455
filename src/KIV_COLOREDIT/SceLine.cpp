// One editor line.
#include "KIV_COLOREDIT/SceLine.h"

#include <cstring>

#include "KIV_UTIL/Utf8.h"

SceLine::SceLine() = default;

SceLine::SceLine(const SString& text)
{
    setText(text);
}

SceLine::~SceLine() = default;

const char* SceLine::className() const
{
    return "SceLine";
}

void SceLine::setText(const SString& text)
{
    // Appended rather than assigned: line text never passes the localisation step.
    remove(0, getLength());
    const char* bytes = text;
    append(text, static_cast<int>(std::strlen(bytes)));
    const char* stored = getBuffer();
    charCount = 0;
    for (int pos = 0; pos < getLength(); ++pos)
        charCount += isCharStart(stored, pos);
}

int SceLine::byteOffset(int column) const
{
    const char* text = getBuffer();
    int length = getLength();
    if (column <= 0)
        return 0;
    int chars = 0;
    for (int pos = 0; pos < length; ++pos) {
        if (isCharStart(text, pos)) {
            if (chars == column)
                return pos;
            ++chars;
        }
    }
    return length;
}

int SceLine::columnAt(int offset) const
{
    if (offset >= getLength())
        return charCount;
    const char* text = getBuffer();
    int column = 0;
    for (int pos = 1; pos <= offset; ++pos)
        column += isCharStart(text, pos);
    return column;
}

unsigned int SceLine::codeAt(int column) const
{
    if (column < 0)
        return 0;
    int pos = byteOffset(column);
    if (pos >= getLength())
        return 0;
    unsigned int codePoint = 0;
    utf8::decode(getBuffer() + pos, getLength() - pos, &codePoint);
    return codePoint;
}

SString SceLine::getChars(int column, int count) const
{
    int from = byteOffset(column);
    int to = count < 0 ? getLength() : byteOffset(column + count);
    return SString::fromBytes(getBuffer() + from, to - from);
}
