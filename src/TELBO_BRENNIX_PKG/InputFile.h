// Burn input files: Intel HEX, raw binary and ELF files read as bytes, and ELF files split into Intel HEX files by avr-objcopy.
#pragma once

#include "KIV_UTIL/SString.h"
#include "device/ImageFile.h"

class SMem;
class SStringList;

// Static operations only. The temporary files handed out are remembered process-wide and
// stay until deleteTempFiles. User-interface thread only (the split pumps messages).
class InputFile {
public:
    // The memories of an ELF file.
    enum { Flash = 0, Eeprom = 1, Fuse = 2, Lock = 3 };

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "InputFile"; }
    virtual ~InputFile() = default;

    // A new empty file in the temporary folder (".tmp"); "" when none could be made.
    static SString createTempName();
    static void deleteTempFiles();
    // The file's bytes as ImageFile reads them (Intel HEX by content, raw bytes from the raw
    // kinds), the kind in kind when given. 0 when the file is missing, cannot be read or is
    // refused; error, when given, then gets the German reason (none for a missing file).
    static int readFile(const SString& path, SMem& image, SString* error = nullptr, ImageFile::Kind* kind = nullptr);
    // A new Intel HEX file with one memory of the ELF file, written by avr-objcopy (taken from
    // toolFolder when it is there, else from PATH); "" when the file is missing or the tool
    // could not start, overran two minutes or ended with an error, the reason then in error.
    static SString extractElf(const SString& elfFile, int memory, SString* error,
                              const SString& toolFolder = SString());
    // avr-objcopy's options that write one memory of an ELF file as Intel HEX: the flash gets
    // every loaded section but those of the memories above it.
    static void addSplitOptions(int memory, SStringList& arguments);
    // The number of bytes of a memory ("Flash", "EEprom", "Fuse", "Lock") in the file; 0 when none.
    static int getSize(const SString& file, const SString& memoryName, const SString& toolFolder = SString());
    static SString getHexDump(const SString& file, const SString& memoryName, int bytesPerLine,
                              const SString& toolFolder = SString());

private:
    static int memoryOf(const SString& memoryName);
    // The bytes of a memory of the file, an ELF file split first.
    static int readMemory(const SString& file, const SString& memoryName, const SString& toolFolder, SMem& image);
};
