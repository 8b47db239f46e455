// Growable byte block: allocation, editing, search, hex dump and key/value records.
#include "KIV_SYSTEM/SMem.h"

#include "KIV_UTIL/FatalAssertion.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SString.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A block of size plus len bytes must still have an int size.
bool fitsAfter(int size, int len)
{
    return len <= INT_MAX - size;
}

}  // namespace

SMem::SMem() : SMem(100) {}

SMem::SMem(int initialSize)
{
    setSize(initialSize > 0 ? initialSize : 0);
}

SMem::SMem(const SString& text) : SMem(0)
{
    append(text);
}

SMem::SMem(const SMem& other) : SMem(0)
{
    append(other);
}

SMem::~SMem()
{
    std::free(buffer);
    buffer = nullptr;
}

int SMem::getAt(int pos) const
{
    if (pos < 0 || pos >= size)
        return 0;
    return buffer[pos];
}

int SMem::setAt(int pos, char value)
{
    if (pos < 0 || pos >= size)
        return 0;
    buffer[pos] = static_cast<unsigned char>(value);
    return 1;
}

int SMem::setSize(int newSize)
{
    if (newSize < 0)
        return 0;
    if (!buffer) {
        // One byte at least, so that the buffer of an empty block is never null.
        buffer = static_cast<unsigned char*>(std::calloc(newSize > 0 ? newSize : 1, 1));
        if (!buffer)
            fatalAssertion("pBuffer", "KIV_SYSTEM/SMem", __LINE__);
    } else {
        auto* p2 = static_cast<unsigned char*>(std::realloc(buffer, newSize > 0 ? newSize : 1));
        if (!p2)
            fatalAssertion("p2", "KIV_SYSTEM/SMem", __LINE__);
        buffer = p2;
        if (newSize > size)
            std::memset(buffer + size, 0, newSize - size);
    }
    size = newSize;
    return 1;
}

int SMem::ensureSize(int minSize, int extra, int shrinkTo)
{
    if (size < minSize)
        return extra >= 0 && fitsAfter(minSize, extra) ? setSize(minSize + extra) : 0;
    else if (shrinkTo != -1 && minSize < shrinkTo && shrinkTo < size)
        setSize(shrinkTo);
    return 1;
}

SMem& SMem::operator=(const SMem& other)
{
    if (this != &other) {
        setSize(other.size);
        if (size > 0)
            std::memcpy(buffer, other.buffer, size);
    }
    return *this;
}

SMem& SMem::operator=(const SString& text)
{
    setSize(text.getLength());
    if (size > 0)
        std::memcpy(buffer, text.getBuffer(), size);
    return *this;
}

void SMem::copyFrom(const SMem& other)
{
    if (this == &other)
        return;
    if (other.size > size)
        setSize(other.size);
    if (other.size > 0)
        std::memcpy(buffer, other.buffer, other.size);
}

int SMem::append(const void* data, int len)
{
    return insert(size, data, len);
}

int SMem::append(const SString& text)
{
    return append(text.getBuffer(), text.getLength());
}

int SMem::append(const SMem& other)
{
    return append(other.buffer, other.size);
}

SMem& SMem::operator+=(const SString& text)
{
    append(text);
    return *this;
}

SMem& SMem::operator+=(const SMem& other)
{
    append(other);
    return *this;
}

void SMem::appendLittleEndian(unsigned long long value, int bytes)
{
    unsigned char out[4];
    for (int i = 0; i < bytes; i++)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    append(out, bytes);
}

int SMem::insert(int pos, const void* data, int len)
{
    if (len < 0 || pos < 0 || pos > size || !fitsAfter(size, len))
        return 0;
    if (len == 0)
        return 1;
    // Bytes from inside the block are copied first: the resize may move or free it.
    auto from = reinterpret_cast<std::uintptr_t>(data);
    auto start = reinterpret_cast<std::uintptr_t>(buffer);
    std::string copy;
    if (from >= start && from < start + static_cast<std::uintptr_t>(size)) {
        copy.assign(static_cast<const char*>(data), len);
        data = copy.data();
    }
    int oldSize = size;
    setSize(oldSize + len);
    std::memmove(buffer + pos + len, buffer + pos, oldSize - pos);
    std::memcpy(buffer + pos, data, len);
    return 1;
}

int SMem::remove(int pos, int count)
{
    if (pos < 0 || count < 0 || pos > size || count > size - pos)
        return 0;
    if (count == 0)
        return 1;
    std::memmove(buffer + pos, buffer + pos + count, size - pos - count);
    setSize(size - count);
    return 1;
}

void SMem::fillZero()
{
    if (size > 0)
        std::memset(buffer, 0, size);
}

int SMem::find(const char* bytes, int len) const
{
    if (len <= 0)
        return -1;
    for (int p = 0; p + len <= size; p++) {
        if (std::memcmp(buffer + p, bytes, len) == 0)
            return p;
    }
    return -1;
}

int SMem::findReverse(const char* bytes, int len, int from) const
{
    if (len <= 0 || len > size)
        return -1;
    if (from < 0 || from > size - len)
        from = size - len;
    for (int p = from; p >= 0; p--) {
        if (std::memcmp(buffer + p, bytes, len) == 0)
            return p;
    }
    return -1;
}

int SMem::replace(char from, char to)
{
    int count = 0;
    for (int i = 0; i < size; i++) {
        if (buffer[i] == static_cast<unsigned char>(from)) {
            buffer[i] = static_cast<unsigned char>(to);
            count++;
        }
    }
    return count;
}

SString SMem::toHexDump(int bytesPerLine) const
{
    if (size == 0)
        return SString();
    if (bytesPerLine < 1)
        bytesPerLine = 1;
    int width = 1;
    for (unsigned int rest = static_cast<unsigned int>(size) >> 4; rest != 0; rest >>= 4)
        width++;
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int start = 0; start < size; start += bytesPerLine) {
        int end = start + bytesPerLine < size ? start + bytesPerLine : size;
        for (int shift = 4 * (width - 1); shift >= 0; shift -= 4)
            text += digits[(start >> shift) & 0xF];
        text += ' ';
        for (int i = start; i < end; i++) {
            text += digits[buffer[i] >> 4];
            text += digits[buffer[i] & 0xF];
            text += ' ';
        }
        text.append(3 * (bytesPerLine - (end - start)), ' ');
        text += ' ';
        for (int i = start; i < end; i++)
            text += buffer[i] <= 32 ? '.' : static_cast<char>(buffer[i]);
        text += "\r\n";
    }
    return SString::fromBytes(text.data(), static_cast<int>(text.size()));
}

int SMem::toMap(SMapStringToString& map, char recordEnd, char keySeparator, char stopChar) const
{
    std::string current;
    int records = 0;
    for (int i = 0; i < size; i++) {
        char c = static_cast<char>(buffer[i]);
        if (c != recordEnd) {
            if (c != 0)
                current += c;
            continue;
        }
        SString key;
        SString value;
        auto separator = current.find(keySeparator);
        if (separator == std::string::npos) {
            key = SString::fromBytes(current.data(), static_cast<int>(current.size()));
        } else {
            key = SString::fromBytes(current.data(), static_cast<int>(separator));
            value = SString::fromBytes(current.data() + separator + 1, static_cast<int>(current.size() - separator - 1));
        }
        map.set(key, value);
        records++;
        current.clear();
        char next = i + 1 < size ? static_cast<char>(buffer[i + 1]) : 0;
        if (next == stopChar)
            break;
    }
    return records;
}
