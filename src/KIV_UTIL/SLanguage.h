// The localisation table: translations by key for texts marked "³³key³³Default".
#pragma once

#include <atomic>
#include <mutex>

#include "KIV_UTIL/SString.h"

// translate is called from every thread that assigns text; it only reads the tables and
// records missing keys under a mutex. Filling the tables (addEntry, finishLoad, load) and
// clear run on the user-interface thread while no other thread translates.
class SLanguage {
public:
    // The marker, U+00B3 twice.
    static constexpr const char* marker = "\xC2\xB3\xC2\xB3";
    static constexpr int markerLength = 4;

    SLanguage();
    virtual ~SLanguage();

    virtual const char* getClassName() const;
    virtual const char* className() const;

    // The program's table: made after the error object and before every other global object.
    static SLanguage& global();

    // True when text (len bytes, or NUL-terminated when len is -1) begins with the marker.
    static bool isMarked(const char* text, int len)
    {
        if (!text || (len >= 0 && len < markerLength))
            return false;
        for (int i = 0; i < markerLength; ++i)
            if (text[i] != marker[i])
                return false;
        return true;
    }

    // The text to store for text: itself, its translation or its default text; *len is
    // updated to that text's length where it changes (see SString::assign).
    const char* translate(const char* text, int* len);

    // Adds the entries of a language file's text; text is empty afterwards.
    int load(SString& text);
    void clear();

    // Building blocks of load: one entry appended to the tables, and the tables cut to
    // their used sizes once a load is done. A key loaded twice: the first entry wins.
    void addEntry(const char* key, int keyLength, const char* translation, int translationLength);
    void finishLoad();
    void addLoadError(const SString& line);

    int isEnabled() const { return enabled.load(); }
    void setEnabled(int on) { enabled.store(on ? 1 : 0); }
    const SString& getLanguageCode() const { return languageCode; }
    void setLanguageCode(const SString& code) { languageCode = code; }
    const SString& getLoadErrors() const { return loadErrors; }
    SString getMissingKeys() const;
    const SString& getEntryEnd() const { return entryEnd; }
    int getEntryCount() const { return indexUsed / static_cast<int>(sizeof(IndexRecord)); }

private:
    struct IndexRecord {
        int keyOffset;
        int textOffset;
    };

    void noteMissing(const char* keyAndDefault, int len);
    void resizeTable(char** table, int* size, int newSize);

    SString languageCode;
    SString loadErrors;
    std::atomic<int> enabled;
    mutable std::mutex missingMutex;
    SString missingKeys;
    char* keyTable;
    int keyTableSize;
    int keyUsed;
    char* index;
    int indexSize;
    int indexUsed;
    char* textTable;
    int textTableSize;
    int textUsed;
    bool everAllocated;
    SString entryEnd;
};
