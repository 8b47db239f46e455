// Intel HEX text to and from a memory image whose byte n is the byte at target address n.
#pragma once

#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SString.h"

// Keeps nothing between calls but the text of the last failure; use one per thread.
class SHexFile {
public:
    SHexFile() = default;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SHexFile"; }
    virtual ~SHexFile() = default;

    // Reads the file and parses it into image; 0 when the file cannot be read or is not valid.
    int read(const SString& fileName, SMem& image);
    // 1 on success: image becomes exactly the bytes up to the highest one written, with 0xFF
    // in the gaps (a text without data records gives an empty image). The text must end with
    // its end record (blank lines may follow). On the first bad line, a record type other than
    // 00 to 05, or a missing end record: 0, image unchanged, and getErrorText names the line.
    int parse(const SString& text, SMem& image);
    // The whole image as 16-byte records (with extended linear address records past 64 KiB).
    int write(const SString& fileName, const SMem& image);
    // The text of write, without the file.
    static SString format(const SMem& image);

    // German text of the last failure of read, parse or write.
    const SString& getErrorText() const { return errorText; }

    // Largest image parse builds: far above any AVR's flash, far below what a hostile
    // address record could ask for.
    static constexpr int maxImageSize = 16 * 1024 * 1024;

private:
    int parseBytes(const char* text, int length, SMem& image);
    int fail(int line, const SString& what);

    SString errorText;
};
