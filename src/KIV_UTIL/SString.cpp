// The text string: storage, assignment, search, pieces, editing, case, numbers, formatting and escaping.
#include "KIV_UTIL/SString.h"

#include <locale.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KIV_UTIL/FatalAssertion.h"
#include "KIV_UTIL/SLanguage.h"
#include "KIV_UTIL/Utf8.h"

namespace {

const char* const moduleName = "KIV_UTIL/SString";
constexpr int initialCapacity = 10;
constexpr int spare = 100;

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// length + added bytes, with room for the growth spare and the terminator; a text that would
// not fit an int cannot be held, as when memory runs out.
int grownLength(int length, long long added)
{
    if (added < 0 || added > static_cast<long long>(INT_MAX) - spare - 1 - length)
        fatalAssertion("newLength", moduleName, __LINE__);
    return length + static_cast<int>(added);
}

// Numbers are written and read in the "C" locale on the calling thread: the toolkit sets the
// process locale from the environment, and a German one would give a decimal comma.
class ClassicNumbers {
public:
    ClassicNumbers() : previous(uselocale(classic())) {}
    ~ClassicNumbers() { uselocale(previous); }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    static locale_t classic()
    {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return locale;
    }

    locale_t previous;
};

// UTF-8 umlauts Ä Ö Ü / ä ö ü share the lead byte 0xC3; the second bytes differ by 0x20.
constexpr unsigned char umlautLead = 0xC3;

bool isUpperUmlautTail(unsigned char b) { return b == 0x84 || b == 0x96 || b == 0x9C; }
bool isLowerUmlautTail(unsigned char b) { return b == 0xA4 || b == 0xB6 || b == 0xBC; }

// The byte at i with the case folded to lower; only the lead byte 0xC3 folds to itself, so
// comparing folded bytes position by position never mixes characters.
unsigned char lowerByteAt(const char* text, int i)
{
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b >= 'A' && b <= 'Z')
        return static_cast<unsigned char>(b + 32);
    if (i > 0 && static_cast<unsigned char>(text[i - 1]) == umlautLead && isUpperUmlautTail(b))
        return static_cast<unsigned char>(b + 0x20);
    return b;
}

void foldCase(char* text, int length, bool upper)
{
    for (int i = 0; i < length; ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (upper && b >= 'a' && b <= 'z')
            text[i] = static_cast<char>(b - 32);
        else if (!upper && b >= 'A' && b <= 'Z')
            text[i] = static_cast<char>(b + 32);
        else if (i > 0 && static_cast<unsigned char>(text[i - 1]) == umlautLead) {
            if (upper && isLowerUmlautTail(b))
                text[i] = static_cast<char>(b - 0x20);
            else if (!upper && isUpperUmlautTail(b))
                text[i] = static_cast<char>(b + 0x20);
        }
    }
}

// Case-blind match of pattern at text: each byte equals the upper- or the lower-case byte.
bool matchesFolded(const char* text, const SString& upper, const SString& lower)
{
    for (int k = 0; k < upper.getLength(); ++k)
        if (text[k] != upper.getBuffer()[k] && text[k] != lower.getBuffer()[k])
            return false;
    return true;
}

bool matchesFoldedBackward(const char* text, const SString& upper, const SString& lower)
{
    for (int k = upper.getLength() - 1; k >= 0; --k)
        if (text[k] != upper.getBuffer()[k] && text[k] != lower.getBuffer()[k])
            return false;
    return true;
}

// Last start position in lowest..highest where text occurs, or -1.
int searchBackward(const SString& self, const SString& text, int lowest, int highest, int ignoreCase)
{
    const char* hay = self.getBuffer();
    int n = text.getLength();
    if (!ignoreCase) {
        for (int i = highest; i >= lowest; --i)
            if (std::memcmp(hay + i, text.getBuffer(), n) == 0)
                return i;
        return -1;
    }
    SString upper;
    upper.append(text);
    upper.toUpper();
    SString lower;
    lower.append(text);
    lower.toLower();
    for (int i = highest; i >= lowest; --i)
        if (matchesFoldedBackward(hay + i, upper, lower))
            return i;
    return -1;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hexadecimal digits from text[from] up to end, stopping at the first other byte.
unsigned int readHex(const char* text, int from, int end)
{
    unsigned int value = 0;
    for (int i = from; i < end; ++i) {
        int digit = hexValue(text[i]);
        if (digit < 0)
            break;
        value = (value << 4) | static_cast<unsigned int>(digit);
    }
    return value;
}

// The conversions of a printf format in order ("%%" left out), each written out whole.
SString conversionsOf(const char* format)
{
    SString result;
    for (const char* p = std::strchr(format, '%'); p; p = std::strchr(p, '%')) {
        if (p[1] == '%') {
            p += 2;
            continue;
        }
        const char* end = p + 1;
        while (*end && std::strchr("0123456789.*$#-+ 'hlLqjztI", *end))
            ++end;
        if (*end)
            ++end;
        for (const char* c = p; c < end; ++c)
            result += *c;
        result += '|';
        p = end;
    }
    return result;
}

// A marked format literal is localised; a translation is used only when it has exactly the
// conversions of the default text, so a language file can never change what the arguments
// are read as.
const char* localisedFormat(const char* format)
{
    if (!SLanguage::isMarked(format, -1))
        return format;
    int len = -1;
    const char* result = SLanguage::global().translate(format, &len);
    const char* second = std::strstr(format + SLanguage::markerLength, SLanguage::marker);
    if (!second)
        return result;
    const char* defaultText = second + SLanguage::markerLength;
    if (result == defaultText || conversionsOf(result) == conversionsOf(defaultText))
        return result;
    return defaultText;
}

}  // namespace

// ---- storage and assignment

SString::SString()
{
    makeEmpty();
}

SString::SString(const char* text)
{
    makeEmpty();
    assign(text, -1);
}

SString::SString(const SString& other)
{
    makeEmpty();
    storeBytes(other.buffer, other.length, true);
}

SString::SString(char c)
{
    makeEmpty();
    reserve(2);
    buffer[0] = c;
    buffer[1] = 0;
    length = 1;
}

SString::~SString()
{
    std::free(wideBuffer);
    std::free(buffer);
    capacity = 0;
    length = 0;
}

const char* SString::getClassName() const
{
    return className();
}

const char* SString::className() const
{
    return "SString";
}

void SString::makeEmpty()
{
    precision = 10;
    wideBuffer = nullptr;
    wideSize = 0;
    capacity = initialCapacity;
    buffer = static_cast<char*>(std::calloc(initialCapacity, 1));
    if (!buffer)
        fatalAssertion("pBuffer", moduleName, __LINE__);
    length = 0;
}

void SString::reserve(int bytes)
{
    if (bytes < 1)
        bytes = 1;
    char* p2 = static_cast<char*>(std::realloc(buffer, bytes));
    if (!p2)
        fatalAssertion("p2", moduleName, __LINE__);
    if (bytes > capacity)
        std::memset(p2 + capacity, 0, bytes - capacity);
    buffer = p2;
    capacity = bytes;
    if (length > capacity - 1) {
        length = capacity - 1;
        buffer[length] = 0;
    }
}

SString& SString::assign(const char* text, int len)
{
    if (!text)
        text = "";
    if (SLanguage::isMarked(text, len))
        text = SLanguage::global().translate(text, &len);
    if (len < 0)
        len = static_cast<int>(std::strlen(text));
    storeBytes(text, len);
    return *this;
}

// Stores len bytes of text with the assignment sizing; unless whole, copying stops at a NUL in
// the source and the rest up to len stays zero. text may point into this string's own buffer.
void SString::storeBytes(const char* text, int len, bool whole)
{
    int n = whole ? len : static_cast<int>(strnlen(text, len));
    char* aliasCopy = nullptr;
    if (text >= buffer && text < buffer + capacity) {
        aliasCopy = static_cast<char*>(std::malloc(n + 1));
        if (!aliasCopy)
            fatalAssertion("p2", moduleName, __LINE__);
        std::memcpy(aliasCopy, text, n);
        text = aliasCopy;
    }
    if (capacity <= len + 2 || capacity > len + 10)
        reserve(grownLength(len, spare));
    std::memcpy(buffer, text, n);
    std::memset(buffer + n, 0, len - n + 1);
    length = len;
    std::free(aliasCopy);
}

SString& SString::operator=(const char* text)
{
    return assign(text, -1);
}

SString& SString::operator=(char* text)
{
    return assign(text, text ? static_cast<int>(std::strlen(text)) : 0);
}

SString& SString::operator=(const SString& other)
{
    if (this != &other)
        storeBytes(other.buffer, other.length, true);
    return *this;
}

SString& SString::operator=(char c)
{
    return assign(&c, 1);
}

SString& SString::operator=(int value)
{
    char work[100] = {};
    std::snprintf(work, sizeof work, "%d", value);
    return assign(work, -1);
}

SString& SString::operator=(double value)
{
    char work[128] = {};
    int digits = precision > 100 ? 100 : precision;
    ClassicNumbers classic;
    std::snprintf(work, sizeof work, "%.*g", digits, value);
    return assign(work, -1);
}

int SString::getAt(int pos) const
{
    if (pos < 0 || pos >= length)
        return 0;
    return static_cast<unsigned char>(buffer[pos]);
}

int SString::charAt(int pos) const
{
    if (pos < 0 || pos >= length)
        return 0;
    return static_cast<signed char>(buffer[pos]);
}

int SString::setAt(int pos, char c)
{
    if (pos < 0 || pos >= length)
        return 0;
    buffer[pos] = c;
    return 1;
}

wchar_t* SString::toWide()
{
    std::free(wideBuffer);
    // A character takes at least one byte, so capacity characters hold the text and a terminator.
    wideSize = capacity * static_cast<int>(sizeof(wchar_t));
    wideBuffer = static_cast<wchar_t*>(std::calloc(capacity, sizeof(wchar_t)));
    if (!wideBuffer)
        fatalAssertion("pBufferW", moduleName, __LINE__);
    int out = 0;
    for (int i = 0; i < length;) {
        unsigned int codePoint;
        i += utf8::decode(buffer + i, length - i, &codePoint);
        wideBuffer[out++] = static_cast<wchar_t>(codePoint);
    }
    return wideBuffer;
}

// ---- comparison and search

int SString::compare(const SString& other, int ignoreCase) const
{
    if (!ignoreCase)
        return std::strcmp(buffer, other.buffer);
    for (int i = 0;; ++i) {
        unsigned char a = lowerByteAt(buffer, i);
        unsigned char b = lowerByteAt(other.buffer, i);
        if (a != b || a == 0)
            return a - b;
    }
}

bool SString::operator==(const char* text) const
{
    return compare(SString(text), 0) == 0;
}

bool SString::operator!=(const char* text) const
{
    return compare(SString(text), 0) != 0;
}

int SString::find(char c, int from) const
{
    if (from < 0)
        from = 0;
    if (from >= length)
        return -1;
    const void* hit = std::memchr(buffer + from, c, length - from);
    return hit ? static_cast<int>(static_cast<const char*>(hit) - buffer) : -1;
}

int SString::findReverse(char c) const
{
    for (int i = length - 1; i >= 0; --i)
        if (buffer[i] == c)
            return i;
    return -1;
}

int SString::find(const SString& text, int from, int ignoreCase) const
{
    if (from < 0)
        from = 0;
    if (from >= length)
        return -1;
    if (!ignoreCase) {
        // By lengths: a NUL byte in either text is a byte like any other.
        const void* hit = memmem(buffer + from, length - from, text.buffer, text.length);
        return hit ? static_cast<int>(static_cast<const char*>(hit) - buffer) : -1;
    }
    SString upper;
    upper.append(text);
    upper.toUpper();
    SString lower;
    lower.append(text);
    lower.toLower();
    for (int i = from; i <= length - text.length; ++i)
        if (matchesFolded(buffer + i, upper, lower))
            return i;
    return -1;
}

int SString::findReverse(const SString& text, int ignoreCase) const
{
    return searchBackward(*this, text, 0, length - text.length, ignoreCase);
}

int SString::findReverse(const SString& text, int from, int ignoreCase) const
{
    if (from < 0)
        return searchBackward(*this, text, 0, length + from - text.length, ignoreCase);
    return searchBackward(*this, text, from, length - text.length, ignoreCase);
}

int SString::startsWith(const SString& text, int ignoreCase) const
{
    // The common case without the copy of the beginning.
    if (!ignoreCase && length >= text.length)
        return std::strncmp(buffer, text.buffer, static_cast<size_t>(text.length)) == 0 ? 1 : 0;
    return left(text.length).compare(text, ignoreCase) == 0 ? 1 : 0;
}

int SString::endsWith(const SString& text, int ignoreCase) const
{
    return right(text.length).compare(text, ignoreCase) == 0 ? 1 : 0;
}

// ---- pieces

SString SString::mid(int start, int count) const
{
    if (start < 0) {
        start += length;
        if (start < 0)
            start = 0;
    }
    if (count < 0) {
        count = length - start + count;
        if (count < 0)
            count = 0;
    }
    SString piece;
    if (start > length)
        return piece;
    if (count > length - start)
        count = length - start;
    piece.storeBytes(buffer + start, count, true);
    return piece;
}

SString SString::mid(int start) const
{
    return mid(start, length);
}

SString SString::left(int count) const
{
    return mid(0, count);
}

SString SString::right(int count) const
{
    return mid(-count);
}

SString SString::cutToken(const SString& separator)
{
    int p = find(separator, 0, 0);
    if (p < 0) {
        SString whole(*this);
        storeBytes("", 0, true);
        return whole;
    }
    SString token = left(p);
    remove(0, p + separator.length);
    return token;
}

// ---- editing in place

void SString::remove(int start, int count)
{
    if (start < 0 || start >= length)
        return;
    if (count < 0 || count > length - start)
        count = length - start;
    std::memmove(buffer + start, buffer + start + count, length - start - count + 1);
    length -= count;
}

void SString::insert(int pos, const SString& text)
{
    if (pos < 0)
        pos += length;
    if (pos < 0)
        return;
    if (pos >= length) {
        append(text);
        return;
    }
    if (&text == this) {
        SString copy;
        copy.append(text);
        insert(pos, copy);
        return;
    }
    int n = text.length;
    if (length + n + 1 >= capacity)
        reserve(grownLength(grownLength(length, n), spare));
    std::memmove(buffer + pos + n, buffer + pos, length - pos + 1);
    std::memcpy(buffer + pos, text.buffer, n);
    length += n;
}

SString& SString::append(const SString& text, int count)
{
    int n = text.length;
    if (count >= 0 && count < n)
        n = count;
    appendBytes(text.buffer, n);
    return *this;
}

// Appends count bytes with the append sizing; bytes may point into this string's own buffer.
SString SString::fromBytes(const char* bytes, int length)
{
    SString text;
    if (bytes && length > 0)
        text.appendBytes(bytes, length);
    return text;
}

void SString::appendBytes(const char* bytes, int count)
{
    if (count <= 0)
        return;
    if (grownLength(length, count) + 1 >= capacity) {
        // Bytes from this string's own buffer move with it; compared as addresses, since the
        // old buffer is gone once reserve has run.
        std::uintptr_t from = reinterpret_cast<std::uintptr_t>(bytes), start = reinterpret_cast<std::uintptr_t>(buffer);
        bool inside = from >= start && from < start + std::uintptr_t(capacity);
        reserve(grownLength(length, static_cast<long long>(count) + spare));
        if (inside)
            bytes = buffer + (from - start);
    }
    std::memmove(buffer + length, bytes, count);
    length += count;
    buffer[length] = 0;
}

SString& SString::operator+=(const SString& other)
{
    return append(other);
}

SString& SString::operator+=(const char* text)
{
    return append(SString(text));
}

SString& SString::operator+=(int value)
{
    char work[32];
    int n = std::snprintf(work, sizeof work, "%d", value);
    appendBytes(work, n);
    return *this;
}

SString& SString::operator+=(long value)
{
    char work[32];
    int n = std::snprintf(work, sizeof work, "%ld", value);
    appendBytes(work, n);
    return *this;
}

SString& SString::operator+=(char c)
{
    if (c != 0)
        appendBytes(&c, 1);
    return *this;
}

SString SString::operator+(const SString& other) const
{
    SString sum(*this);
    sum += other;
    return sum;
}

void SString::appendRepeated(const SString& text, int count)
{
    if (count <= 0 || text.length == 0)
        return;
    if (&text == this) {
        SString copy;
        copy.append(text);
        appendRepeated(copy, count);
        return;
    }
    int newLength = grownLength(length, static_cast<long long>(count) * text.length);
    if (capacity < newLength + 1)
        reserve(newLength + spare);
    for (int i = 0; i < count; ++i)
        std::memcpy(buffer + length + i * text.length, text.buffer, text.length);
    length = newLength;
    buffer[length] = 0;
}

int SString::replace(const SString& what, const SString& with, int repeat)
{
    if (what.length == 0)
        return 0;
    if (&what == this || &with == this) {
        SString whatCopy;
        whatCopy.append(what);
        SString withCopy;
        withCopy.append(with);
        return replace(whatCopy, withCopy, repeat);
    }
    int total = 0;
    for (;;) {
        int count = 0;
        if (what.length == with.length) {
            for (int p = find(what, 0, 0); p >= 0; p = find(what, p + with.length, 0)) {
                std::memcpy(buffer + p, with.buffer, with.length);
                ++count;
            }
        } else {
            // Built as raw bytes: a replacement never passes the localisation step.
            SString result;
            int from = 0;
            for (int p = find(what, 0, 0); p >= 0; p = find(what, from, 0)) {
                result.appendBytes(buffer + from, p - from);
                result.appendBytes(with.buffer, with.length);
                from = p + what.length;
                ++count;
            }
            if (count > 0) {
                result.appendBytes(buffer + from, length - from);
                if (result.length < length) {
                    std::memcpy(buffer, result.buffer, result.length + 1);
                    length = result.length;
                } else {
                    storeBytes(result.buffer, result.length, true);
                }
            }
        }
        total += count;
        if (!repeat || count == 0)
            return total;
    }
}

// ---- trimming and case

SString& SString::trimLeft()
{
    int n = 0;
    while (n < length && isBlank(buffer[n]))
        ++n;
    if (n > 0) {
        std::memmove(buffer, buffer + n, length - n + 1);
        length -= n;
    }
    return *this;
}

SString& SString::trimRight()
{
    while (length > 0 && isBlank(buffer[length - 1]))
        --length;
    buffer[length] = 0;
    return *this;
}

SString& SString::trim()
{
    trimLeft();
    trimRight();
    length = static_cast<int>(std::strlen(buffer));
    return *this;
}

SString& SString::toUpper()
{
    foldCase(buffer, length, true);
    return *this;
}

SString& SString::toLower()
{
    foldCase(buffer, length, false);
    return *this;
}

// ---- numbers

int SString::toInt() const
{
    if (length >= 7 && buffer[0] == '#') {
        unsigned int v = readHex(buffer, 1, 7);
        return static_cast<int>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
    }
    if (length >= 3 && buffer[0] == '0' && buffer[1] == 'x')
        return static_cast<int>(readHex(buffer, 2, length));
    if (length >= 3 && buffer[0] == '0' && buffer[1] == 'b') {
        unsigned int value = 0;
        for (int i = 2; i < length && i < 2 + 33; ++i) {
            if (buffer[i] != '0' && buffer[i] != '1')
                break;
            value = (value << 1) | static_cast<unsigned int>(buffer[i] - '0');
        }
        return static_cast<int>(value);
    }
    // atol of a 32-bit long: out-of-range values stop at the limits.
    long value = std::strtol(buffer, nullptr, 10);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
}

double SString::toDouble() const
{
    ClassicNumbers classic;
    return std::strtod(buffer, nullptr);
}

SString SString::fromInt(int value, int thousands, int radix, int minWidth)
{
    char work[100] = {};
    if (radix < 2 || radix > 36)
        radix = 10;
    if (radix == 10) {
        std::snprintf(work, sizeof work, "%d", value);
    } else {
        // Other radixes show the bits of the value, as unsigned.
        char digits[40];
        int n = 0;
        unsigned int rest = static_cast<unsigned int>(value);
        do {
            digits[n++] = "0123456789abcdefghijklmnopqrstuvwxyz"[rest % radix];
            rest /= radix;
        } while (rest);
        for (int i = 0; i < n; ++i)
            work[i] = digits[n - 1 - i];
    }
    SString text(work);
    while (minWidth > 0 && text.length < minWidth)
        text.insert(0, SString('0'));
    if (thousands) {
        if (value >= 1000)
            text.insert(text.length - 3, SString('.'));
        if (value > 999999)
            text.insert(text.length - 7, SString('.'));
        if (value > 999999999)
            text.insert(text.length - 11, SString('.'));
    }
    return text;
}

// ---- formatting

SString& SString::format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    formatAt(0, format, args);
    va_end(args);
    return *this;
}

SString& SString::appendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    formatAt(length, format, args);
    va_end(args);
    return *this;
}

// Formats after the first keptLength bytes, trying 1,000, 10,000, 100,000 and 1,000,000
// characters of room; a longer result is cut.
SString& SString::formatAt(int keptLength, const char* format, va_list args)
{
    const char* used = localisedFormat(format);
    ClassicNumbers classic;
    for (int room = 1000;; room *= 10) {
        reserve(keptLength + room + 1);
        va_list attempt;
        va_copy(attempt, args);
        int needed = std::vsnprintf(buffer + keptLength, room + 1, used, attempt);
        va_end(attempt);
        if ((needed >= 0 && needed <= room) || room * 10 > 9999999)
            break;
    }
    length = keptLength + static_cast<int>(std::strlen(buffer + keptLength));
    return *this;
}

// ---- escaping

SString SString::htmlEntity(int c)
{
    switch (c) {
    case '"': return SString("&quot;");
    case '&': return SString("&amp;");
    // A numeric reference: "&prime;" would show a different character.
    case '\'': return SString("&#39;");
    case '<': return SString("&lt;");
    case '>': return SString("&gt;");
    case 0xC4: return SString("&Auml;");
    case 0xD6: return SString("&Ouml;");
    case 0xDC: return SString("&Uuml;");
    case 0xDF: return SString("&szlig;");
    case 0xE4: return SString("&auml;");
    case 0xF6: return SString("&ouml;");
    case 0xFC: return SString("&uuml;");
    default: break;
    }
    SString self;
    if (c < 0) {
        char byte = static_cast<char>(c);
        self.appendBytes(&byte, 1);
        return self;
    }
    char bytes[4];
    self.appendBytes(bytes, utf8::encode(static_cast<unsigned int>(c), bytes));
    return self;
}

void SString::encodeHtml()
{
    SString result;
    for (int i = 0; i < length;) {
        unsigned int codePoint;
        int n = utf8::decode(buffer + i, length - i, &codePoint);
        SString form = htmlEntity(static_cast<int>(codePoint));
        if (codePoint != 0xFFFD && form.length > n)
            result.append(form);
        else
            result.appendBytes(buffer + i, n);
        i += n;
    }
    storeBytes(result.buffer, result.length, true);
}

SString SString::escapeHtml(const SString& text)
{
    SString escaped;
    escaped.reserve(text.length + text.length / 8 + 1);
    int from = 0;
    for (int i = 0; i < text.length; ++i) {
        const char* entity;
        switch (text.buffer[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&#39;"; break;
        default: continue;
        }
        escaped.appendBytes(text.buffer + from, i - from);
        escaped.appendBytes(entity, static_cast<int>(std::strlen(entity)));
        from = i + 1;
    }
    escaped.appendBytes(text.buffer + from, text.length - from);
    return escaped;
}

void SString::encodeUrl()
{
    SString result;
    for (int i = 0; i < length; ++i) {
        unsigned char b = static_cast<unsigned char>(buffer[i]);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            result += static_cast<char>(b);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", b);
            result.appendBytes(escape, 3);
        }
    }
    storeBytes(result.buffer, result.length, true);
}

SString SString::encodedHtml() const
{
    SString copy = *this;
    copy.encodeHtml();
    return copy;
}

SString SString::encodedUrl() const
{
    SString copy = *this;
    copy.encodeUrl();
    return copy;
}

void SString::decodeUrl()
{
    SString result;
    for (int i = 0; i < length;) {
        if (buffer[i] == '%' && i < length - 2) {
            result += static_cast<char>(readHex(buffer, i + 1, i + 3));
            i += 3;
        } else {
            result.appendBytes(buffer + i, 1);
            ++i;
        }
    }
    storeBytes(result.buffer, result.length, true);
}

SString operator+(const char* text, const SString& other)
{
    SString result(text);
    result += other;
    return result;
}
