// Settings files: sections, key=value lines, ";" comments and history lists, held in memory as one text.
#pragma once

#include "KIV_UTIL/SString.h"

class SMapStringToNum;
class SMapStringToString;
class SStringList;

// Where locate found a section and a key in the content; -1 until found.
struct SIniPosition {
    int headerStart = -1;  // the "[" of the header
    int bodyStart = -1;    // first byte of the body
    int sectionEnd = -1;   // the LF before the next header, or the content's length
    int lineStart = -1;    // first byte of the key line
    int valueEnd = -1;     // last byte of the value ("=" itself for an empty value)
    int valueStart = -1;   // first byte after "="
};

// In memory every line ends with CR LF whatever the file uses; the file's own line ending is
// restored when it is saved, and the file is always written as valid UTF-8 (stray bytes of a
// value are taken as Windows-1252, on reading too). A leading byte-order mark is dropped on reading. Reads search the text, writes edit it in place and mark
// the object dirty; the destructor saves pending changes. Sections and keys are case-sensitive,
// values are raw (untrimmed up to the line end). A file that begins with "[kivContentMask+" is
// stored masked and is plain in memory, where its marker reads "[kivContentMask-".
class SFileIni {
public:
    SFileIni();
    SFileIni(const SFileIni&) = delete;
    SFileIni& operator=(const SFileIni&) = delete;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SFileIni"; }
    virtual ~SFileIni();

    // Saves pending changes first (and fails when that fails), then reads the file; with create
    // set a missing file is made empty. noSave makes every later save write nothing. No box.
    int open(const SString& path, int create, int noSave);
    // Makes path the file to save to, creating or emptying it; the content stays as it is.
    int createFile(const SString& path);
    // Replaces the file as a whole, so a failed write leaves the old file intact.
    int save();
    int isOpen() const { return path.isEmpty() ? 0 : 1; }
    // The failure of the last open, createFile or save (the system's text), or why a write was refused.
    const SString& getErrorText() const { return errorText; }

    SString getValue(const SString& section, const SString& key, const SString& defaultValue);
    // Accepts plain digits and "." before groups of three ("9.600" reads 9600).
    int getValue(const SString& section, const SString& key, int defaultValue);
    // An empty value removes the key's line. Refused with the reason in the error text (result 0):
    // an empty key; CR, LF or NUL in section, key or value; "]" in the section name; a key that
    // begins with "[" or ";" or holds "=".
    int setValue(const SString& section, const SString& key, const SString& value);
    // Written as plain digits.
    int setValue(const SString& section, const SString& key, int value);

    // The body ending with CR LF, blank lines at its head left out; "" when missing or empty.
    SString getSection(const SString& section);
    // 1 when the section was replaced, 0 when it was appended (or the name held a line break).
    int writeSection(const SString& section, const SString& body);
    int writeSection(const SString& section, SMapStringToString& map);
    int writeSection(const SString& section, SMapStringToNum& map);
    int renameSection(const SString& section, const SString& newName);

    // key=value lines, both sides trimmed, comment lines skipped; the number of lines taken.
    int readSection(const SString& section, SMapStringToString& map, int clear);
    int readSection(const SString& section, SMapStringToNum& map, int clear);
    // Without values every line goes to keysOrLines; with values keys and values go index by index.
    int readSection(const SString& section, SStringList& keysOrLines, SStringList* values, int skipComments);
    // Names matching the "|"-separated patterns ("*", "name", "prefix*", "*suffix"), each once,
    // grouped by pattern; bodies, when given, get each section's trimmed body.
    int getSectionNames(SStringList& names, const SString& patterns, SStringList* bodies = nullptr);

    // History lists: a "maxEntries=" line (10 when missing), then the entries newest first.
    int readList(const SString& section, SStringList& entries);
    // Puts entry first and drops older entries of the same path (SHistoryEntry: the entry
    // without its editor state), then cuts the list to maxEntries. An entry with CR or LF or beginning with
    // "[" is refused (result 0).
    int addToList(const SString& section, const SString& entry);
    // Removes every entry equal to entry.
    void removeFromList(const SString& section, const SString& entry);

private:
    int locate(const SString& section, const SString& key, SIniPosition& position);
    // 1 with the reason in the error text when the names or the value cannot be written as a line.
    int refuses(const SString& section, const SString* key, const SString& value);
    static SString nextLine(const SString& text, int& cursor);
    void writeList(const SString& section, SStringList& list, int limit);

    SString errorText;
    int dirty = 0;
    SString path;
    SString content;
    int noSave = 0;
    // The line ending the file had; new files get CR LF.
    SString lineEnd;
    // Set when open, createFile or save failed: the destructor then leaves the file alone.
    int fileFailed = 0;
};
