// The one text type of the program: UTF-8 bytes on the heap, with localisation on assignment of raw text.
#pragma once

#include <cstdarg>
#include <cwchar>

// Lengths and positions count bytes. Every assignment of raw C text passes the global
// localisation table (SLanguage), so "³³key³³Default" arrives translated or as its default.
// A text already held in a string is data or already localised: copies, pieces, appending,
// inserting and repeating take its bytes as they are, NUL bytes included.
class SString {
public:
    SString();
    SString(const char* text);
    SString(const SString& other);
    SString(char c);
    virtual ~SString();

    virtual const char* getClassName() const;
    virtual const char* className() const;

    // Assignment of raw C text passes the localisation step; a string or a single byte is copied as bytes.
    SString& assign(const char* text, int len);
    SString& operator=(const char* text);
    SString& operator=(char* text);
    SString& operator=(const SString& other);
    SString& operator=(char c);
    SString& operator=(int value);
    SString& operator=(double value);

    // The buffer itself: a caller may write up to getCapacity() - 1 bytes and then call trim().
    char* getBuffer() const { return buffer; }
    operator char*() { return buffer; }
    operator const char*() const { return buffer; }
    char* getBufferOrNull() const { return length > 0 ? buffer : nullptr; }
    int getLength() const { return length; }
    int getCapacity() const { return capacity; }
    int isEmpty() const { return length <= 0 ? 1 : 0; }
    int getAt(int pos) const;
    int operator[](int pos) const { return getAt(pos); }
    int charAt(int pos) const;
    int setAt(int pos, char c);

    // Wide copy (UTF-32) of the text; rebuilt on every call, valid until the next call or destruction.
    wchar_t* toWide();

    // Bytes taken as they are: no localisation step, NUL bytes kept (file and protocol data).
    static SString fromBytes(const char* bytes, int length);

    // Sets the capacity to exactly bytes, keeping what fits and zero-filling what is added.
    void reserve(int bytes);

    // Comparison, up to the first NUL byte; ignoreCase folds the ASCII letters and Ä Ö Ü.
    int compare(const SString& other, int ignoreCase = 0) const;
    bool operator==(const SString& other) const { return compare(other, 0) == 0; }
    bool operator!=(const SString& other) const { return compare(other, 0) != 0; }
    bool operator<(const SString& other) const { return compare(other, 0) < 0; }
    bool operator<=(const SString& other) const { return compare(other, 0) <= 0; }
    bool operator>(const SString& other) const { return compare(other, 0) > 0; }
    bool operator>=(const SString& other) const { return compare(other, 0) >= 0; }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const;

    // Search; -1 when there is no match.
    int find(char c, int from = 0) const;
    int findReverse(char c) const;
    int find(const SString& text, int from = 0, int ignoreCase = 0) const;
    int findReverse(const SString& text, int ignoreCase = 0) const;
    int findReverse(const SString& text, int from, int ignoreCase) const;
    int startsWith(const SString& text, int ignoreCase = 0) const;
    int endsWith(const SString& text, int ignoreCase = 0) const;

    // Pieces, copied as bytes.
    SString mid(int start, int count) const;
    SString mid(int start) const;
    SString left(int count) const;
    SString right(int count) const;
    SString cutToken(const SString& separator);

    // Editing in place.
    void remove(int start, int count);
    void insert(int pos, const SString& text);
    SString& append(const SString& text, int count = -1);
    SString& operator+=(const SString& other);
    SString& operator+=(const char* text);
    SString& operator+=(int value);
    SString& operator+=(long value);
    SString& operator+=(char c);
    SString operator+(const SString& other) const;
    void appendRepeated(const SString& text, int count);
    int replace(const SString& what, const SString& with, int repeat = 0);

    // Trimming (a blank is a byte 0..32) and case (ASCII letters and the umlauts Ä Ö Ü; ß stays).
    SString& trimLeft();
    SString& trimRight();
    SString& trim();
    SString& toUpper();
    SString& toLower();

    // Numbers: decimal, "0x" hexadecimal, "0b" binary and "#rrggbb" colours (as 0x00BBGGRR).
    // Fractions are read and written (also by format) with a decimal point, whatever the locale.
    int toInt() const;
    int toLong() const { return toInt(); }
    double toDouble() const;
    static SString fromInt(int value, int thousands = 0, int radix = 10, int minWidth = -1);

    // printf-style text; a marked format literal is localised first, and a translation is
    // used only when its conversions are exactly those of the default text.
    SString& format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    SString& appendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Escaping for HTML pages and for addresses of private links. htmlEntity takes a
    // character code (U+00E4 for ä); encodeUrl escapes every byte of the UTF-8 text.
    static SString htmlEntity(int c);
    void encodeHtml();
    // Outside text as HTML text: only & < > " ' become references, every other byte stays.
    static SString escapeHtml(const SString& text);
    void encodeUrl();
    void decodeUrl();
    // Escaped copies, for outside text put into a page or a link.
    SString encodedHtml() const;
    SString encodedUrl() const;

private:
    void makeEmpty();
    void storeBytes(const char* text, int len, bool whole = false);
    void appendBytes(const char* bytes, int count);
    SString& formatAt(int keptLength, const char* format, va_list args);

    friend class SLanguage;

    int precision;
    int capacity;
    char* buffer;
    int length;
    wchar_t* wideBuffer;
    int wideSize;
};

// A C text followed by a string: the text passes the localisation step, as a string made from it would.
SString operator+(const char* text, const SString& other);
