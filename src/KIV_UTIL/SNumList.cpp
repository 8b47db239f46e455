// List of 32-bit signed numbers: splitting, size shares, free-form parsing and joining.
#include "KIV_UTIL/SNumList.h"

#include <climits>
#include <cmath>

namespace {

bool isHexDigit(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool allOf(const SString& text, int from, bool (*accept)(int))
{
    for (int i = from; i < text.getLength(); ++i)
        if (!accept(text.getAt(i)))
            return false;
    return from < text.getLength();
}

// A piece toInt reads in full: "0b" binary, "0x" hexadecimal, "#" and six hex digits, or
// decimal digits. The prefixes are lower case only, as toInt reads no other.
bool isNumber(const SString& piece)
{
    if (piece.startsWith("0b") && allOf(piece, 2, [](int c) { return c == '0' || c == '1'; }))
        return true;
    if (piece.startsWith("0x") && allOf(piece, 2, isHexDigit))
        return true;
    if (piece.getAt(0) == '#' && piece.getLength() == 7 && allOf(piece, 1, isHexDigit))
        return true;
    return allOf(piece, 0, [](int c) { return c >= '0' && c <= '9'; });
}

bool isBlank(int c)
{
    return c >= 0 && c <= 32;
}

// A share as an int: out-of-range values stop at the limits, a share that is no number is 0.
int clamped(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

SNumList::SNumList() = default;

SNumList::~SNumList() = default;

const char* SNumList::className() const
{
    return "SNumList";
}

int SNumList::compare(int i, int value)
{
    int item = getAt(i);
    return item < value ? -1 : item > value ? 1 : 0;
}

int SNumList::split(const SString& text, const SString& separator)
{
    removeAll();
    SString work = text;
    int at;
    while (!separator.isEmpty() && (at = work.find(separator, 0)) >= 0) {
        add(work.left(at).toInt(), 0);
        work = work.mid(at + separator.getLength());
    }
    if (!work.isEmpty())
        add(work.toInt(), 0);
    return count;
}

void SNumList::parseSizes(int total, const SString& text)
{
    removeAll();
    int starIndex = -1;
    SString work = text;
    work += ",";
    while (!work.isEmpty()) {
        SString field = work.cutToken(",");
        if (field == "*") {
            starIndex = add(0, 0);
        } else if (field.endsWith("%")) {
            field.replace("%", "");
            add(clamped(std::round(field.toDouble() * total / 100.0)), 0);
        } else {
            add(field.toInt(), 0);
        }
    }
    if (starIndex < 0)
        return;
    // wide enough for any sum of ints, so that large sizes cannot wrap the rest
    long long rest = total;
    for (int i = 0; i < count; ++i)
        rest -= items[i];
    if (rest > 0)
        items[starIndex] = rest > INT_MAX ? INT_MAX : static_cast<int>(rest);
}

int SNumList::parse(const SString& text, int clearFirst, SString* errorOut)
{
    if (clearFirst)
        removeAll();
    SString work = text;
    work.trim();
    work += ' ';
    int ok = 1;
    bool inQuotes = false;
    int start = 0;
    for (int i = 0; i < work.getLength() && ok; ++i) {
        int c = work.getAt(i);
        if ((isBlank(c) || c == ',') && !inQuotes) {
            SString piece = work.mid(start, i - start);
            piece.trim();
            int length = piece.getLength();
            if (length >= 2 && piece.getAt(0) == '"' && piece.getAt(length - 1) == '"') {
                for (int k = 1; k < length - 1; ++k)
                    add(piece.charAt(k), 0);
            } else if (!piece.isEmpty()) {
                if (errorOut && !isNumber(piece)) {
                    ok = 0;
                    *errorOut = piece;
                } else {
                    add(piece.toInt(), 0);
                }
            }
            start = i + 1;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        }
    }
    return ok;
}

SString SNumList::join(const SString& separator)
{
    SString result;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            result.append(separator);
        result += items[i];
    }
    return result;
}
