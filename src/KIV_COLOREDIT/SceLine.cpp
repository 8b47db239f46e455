// One editor line.
#include "KIV_COLOREDIT/SceLine.h"

#include <cstdlib>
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
    lastLookup.store(0, std::memory_order_relaxed);
}

void SceLine::walkTo(int& column, int& byte) const
{
    const char* text = getBuffer();
    const int length = getLength();
    unsigned long long last = lastLookup.load(std::memory_order_relaxed);
    const int known[3][2] = {{0, 0},
                             {static_cast<int>(last >> 32), static_cast<int>(last & 0xFFFFFFFFu)},
                             {charCount, length}};
    // The nearest start, by the measure the target is given in.
    auto distance = [&](const int* at) { return std::abs(byte < 0 ? column - at[0] : byte - at[1]); };
    const int* from = known[0];
    for (const int* at : {known[1], known[2]})
        if (distance(at) < distance(from))
            from = at;
    int atColumn = from[0], atByte = from[1];
    auto forward = [&] { return byte < 0 ? atColumn < column : atByte < byte; };
    auto backward = [&] { return byte < 0 ? atColumn > column : atByte > byte; };
    while (forward()) {
        ++atByte;
        while (atByte < length && !isCharStart(text, atByte))
            ++atByte;
        ++atColumn;
    }
    while (backward()) {
        --atByte;
        while (atByte > 0 && !isCharStart(text, atByte))
            --atByte;
        --atColumn;
    }
    // A byte inside a character belongs to that character.
    if (byte >= 0 && atByte > byte) {
        --atColumn;
        --atByte;
        while (atByte > 0 && !isCharStart(text, atByte))
            --atByte;
    }
    countWork(1 + std::abs(atByte - from[1]));
    lastLookup.store(static_cast<unsigned long long>(atColumn) << 32 | static_cast<unsigned>(atByte),
                     std::memory_order_relaxed);
    column = atColumn;
    byte = atByte;
}

int SceLine::byteOffset(int column) const
{
    if (column <= 0)
        return 0;
    if (column >= charCount)
        return getLength();
    if (charCount == getLength())
        return column;
    int byte = -1;
    walkTo(column, byte);
    return byte;
}

int SceLine::columnAt(int offset) const
{
    if (offset <= 0)
        return 0;
    if (offset >= getLength())
        return charCount;
    if (charCount == getLength())
        return offset;
    int column = -1;
    walkTo(column, offset);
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
