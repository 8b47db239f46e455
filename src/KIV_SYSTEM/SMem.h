// Growable byte block: the buffer in which files, protocol frames and device memories travel.
#pragma once

#include <concepts>

class SString;
class SMapStringToString;

class SMem {
public:
    SMem();
    explicit SMem(int size);
    explicit SMem(const SString& text);
    SMem(const SMem& other);
    virtual ~SMem();

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SMem"; }

    unsigned char* getBuffer() { return buffer; }
    const unsigned char* getBuffer() const { return buffer; }
    int getSize() const { return size; }

    int getAt(int pos) const;
    int setAt(int pos, char value);

    int setSize(int newSize);
    int ensureSize(int minSize, int extra, int shrinkTo);

    SMem& operator=(const SMem& other);
    SMem& operator=(const SString& text);

    void copyFrom(const SMem& other);

    int append(const void* data, int len);
    int append(const SString& text);
    int append(const SMem& other);
    SMem& operator+=(const SString& text);
    SMem& operator+=(const SMem& other);

    // Integers go in least significant byte first; long counts as four bytes as on the
    // platform the stored formats come from.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    SMem& operator+=(T value)
    {
        appendLittleEndian(static_cast<unsigned long long>(value), sizeof(T) > 4 ? 4 : int(sizeof(T)));
        return *this;
    }

    int insert(int pos, const void* data, int len);
    int remove(int pos, int count);
    void fillZero();

    int find(const char* bytes, int len) const;
    int findReverse(const char* bytes, int len, int from) const;
    int replace(char from, char to);

    SString toHexDump(int bytesPerLine) const;
    int toMap(SMapStringToString& map, char recordEnd, char keySeparator, char stopChar) const;

private:
    void appendLittleEndian(unsigned long long value, int bytes);

    unsigned char* buffer = nullptr;
    int size = 0;
};
