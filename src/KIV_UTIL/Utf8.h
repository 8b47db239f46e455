// Minimal UTF-8 decoding and encoding, independent of the C locale.
#pragma once

#include <string>

namespace utf8 {

// A byte inside a character (10xxxxxx), not at its start.
inline bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the character at text (at most available bytes) into *codePoint and returns the
// bytes it takes (1..4). A malformed sequence takes one byte and gives U+FFFD.
int decode(const char* text, int available, unsigned int* codePoint);

// Writes the UTF-8 form of codePoint into out (4 bytes room) and returns its byte count.
int encode(unsigned int codePoint, char* out);

// True when every byte belongs to a well-formed sequence (a real U+FFFD takes three bytes).
inline bool isValid(const char* text, int length)
{
    for (int pos = 0; pos < length;) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        unsigned int codePoint;
        int taken = decode(text + pos, length - pos, &codePoint);
        if (codePoint == 0xFFFD && taken == 1)
            return false;
        pos += taken;
    }
    return true;
}

// The bytes read as Windows-1252, written as UTF-8. It differs from Latin-1 only in
// 0x80..0x9F, where its five unused bytes keep their C1 code points.
inline std::string fromWindows1252(const char* text, int length)
{
    static const unsigned short high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string converted;
    converted.reserve(static_cast<size_t>(length) * 2);
    for (int pos = 0; pos < length; ++pos) {
        unsigned int byte = static_cast<unsigned char>(text[pos]);
        char encoded[4];
        converted.append(encoded, encode(byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte, encoded));
    }
    return converted;
}

// The Windows-1252 byte that shows the code point, or -1 when none does.
inline int windows1252Byte(unsigned int codePoint)
{
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        unsigned int shown = 0;
        const std::string encoded = fromWindows1252(&byte, 1);
        decode(encoded.data(), static_cast<int>(encoded.size()), &shown);
        if (shown == codePoint)
            return b;
    }
    return -1;
}

// The text with its well-formed sequences kept and every other byte read as Windows-1252, so
// that a mixture of UTF-8 and single-byte text becomes valid UTF-8 without double encoding.
inline std::string repaired(const char* text, int length)
{
    std::string result;
    result.reserve(static_cast<size_t>(length) + 16);
    for (int pos = 0; pos < length;) {
        unsigned int codePoint;
        int taken = decode(text + pos, length - pos, &codePoint);
        if (codePoint == 0xFFFD && taken == 1)
            result += fromWindows1252(text + pos, 1);
        else
            result.append(text + pos, static_cast<size_t>(taken));
        pos += taken;
    }
    return result;
}

}  // namespace utf8
