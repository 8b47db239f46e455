// One open file on a C stream, and whole-file reading and writing in one call.
#pragma once

#include <cstdio>
#include <string>

#include "KIV_UTIL/SString.h"

class SMem;

class SFile {
public:
    SFile();
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SFile"; }
    virtual ~SFile();

    // Opens path with an fopen mode; a mode without "t" or "b" gets "b". Unless quiet a
    // failure is also shown in a message box.
    int open(const SString& path, const SString& mode, int quiet);
    // Creates the file or empties an existing one.
    int create(const SString& path, int quiet);
    // Empties the open file and keeps it open at position 0.
    int clear();
    // A new empty file with a unique name in directory ("" = the program's temporary folder).
    int createTempFile(const SString& prefix, const SString& directory);
    void close();
    int isOpen() const { return stream ? 1 : 0; }

    int read(char* buffer, int length);
    // Exactly length bytes (-1 = the file's size); what the file does not deliver stays blank.
    SString readString(int length);
    int write(const char* data, int length);
    int write(const SString& text);
    // origin 0 from the start, 1 from the position, 2 from the end (10 and -10 both mean 10 before it).
    int seek(int offset, int origin);
    int getPosition();
    // 0 with an error text for a file too large for an int.
    int getSize();
    int setLength(int length);

    SString getFileName() const { return path; }
    SString getShortFileName() const;
    const SString& getErrorText() const { return errorText; }

    static void flushAll();

    // Whole files. Writing goes to a new file beside the old one that replaces it only when
    // every byte is on disk, so a failed write leaves the old file as it was; it keeps the old
    // file's owner, group, rights, access list and extended attributes. A file with several
    // names, a file whose owner, group or attributes the user may not give a new file, and a file
    // in a folder that refuses new files are written in place, with a copy of the old content
    // that is put back when the write fails. A link stays and the file it names is written, made
    // where the link points when it is not there yet. A read-only file is refused.
    // The block forms show a box for an open failure only without an error out-parameter,
    // the text forms only with one.
    static int writeFile(const SString& path, const SMem& data, SString* error = nullptr);
    static int readFile(const SString& path, SMem& data, SString* error = nullptr);
    static int writeFile(const SString& path, const SString& text, SString* error = nullptr);
    // The file as UTF-8 text: its well-formed UTF-8 sequences stay, every other byte is read as
    // Windows-1252.
    // Line endings stay as they are. "" on failure.
    static SString readFile(const SString& path, SString* error = nullptr);
    // How the error text of a failed write begins; the whole-file operations show no box for it.
    static constexpr const char* writeErrorText = "Fehler beim Schreiben: ";

private:
    static int replaceFile(const SString& path, const char* data, int length, int quiet, SString* error);
    int replace(const SString& path, const char* data, int length, int quiet);
    int writeInPlace(const SString& path, const std::string& target, const char* data, int length, int quiet);
    // Writes into the new file fd, flushes it to the disk and closes it; 1 when all of it succeeded.
    int writeAndCommit(int fd, const char* data, int length);
    void fail(const SString& text, const char* caption, int quiet);

    SString errorText;
    FILE* stream = nullptr;
    SString path;
};
