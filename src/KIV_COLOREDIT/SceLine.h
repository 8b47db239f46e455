// One editor line: its UTF-8 text without the line break, its rule cells, open spans, dirty flag and bookmark.
#pragma once

#include <atomic>

#include "KIV_COLOREDIT/SceLineRules.h"
#include "KIV_UTIL/SString.h"

class SceRul;

// The string holds UTF-8 bytes; a column is a character index. A character begins at byte 0
// and at every byte that is not a continuation byte (10xxxxxx), so rule cell i belongs to the
// i-th such byte. The colouring fields below are guarded by the line list's mutex.
// The text is changed through setText only (the line list's setAt), which keeps the character
// count the list's longest-line record reads.
// Column lookups cost nothing on a line of single-byte characters. On other lines they walk from
// the nearest of the line's start, its end and the place of the last lookup, so a run over the
// columns walks the line once. That place is an atomic: the colouring thread looks up too.
class SceLine : public SString {
public:
    SceLine();
    explicit SceLine(const SString& text);
    SceLine(const SceLine&) = delete;
    SceLine& operator=(const SceLine&) = delete;
    ~SceLine() override;

    const char* className() const override;

    // Replaces the characters only (up to the first NUL byte), byte for byte; the colouring
    // fields and the bookmark stay.
    void setText(const SString& text);

    static int isCharStart(const char* text, int pos)
    {
        return pos == 0 || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
    }
    int getCharCount() const { return charCount; }
    // The byte offset of a column; columns past the end give the byte length.
    int byteOffset(int column) const;
    // The column of the character that holds a byte offset.
    int columnAt(int offset) const;
    // The code point at a column; 0 outside the line.
    unsigned int codeAt(int column) const;
    // count characters from column (-1: to the end), bytes copied as they are.
    SString getChars(int column, int count = -1) const;
    // The work of every column lookup of the process so far: one for each lookup and one for each
    // byte it walked. Tests read it to see that an operation walks a line at most once.
    static long long lookupWork() { return work.load(std::memory_order_relaxed); }

    // Span rule open at the start of the line and after its last character; null: none.
    SceRul* startRule = nullptr;
    SceRul* endRule = nullptr;
    SceLineRules rules;
    // 1: the line waits for colouring.
    int dirty = 1;
    int bookmark = 0;
    int bookmarkColumn = 0;
    int bookmarkViewRow = 0;

private:
    static void countWork(long long amount) { work.fetch_add(amount, std::memory_order_relaxed); }
    // Walks from the nearest known character start to the one at column (byte < 0) or to the one
    // that holds byte (column < 0); its column and byte offset.
    void walkTo(int& column, int& byte) const;

    int charCount = 0;
    // The column of the last lookup in the high half, its byte offset in the low half.
    mutable std::atomic<unsigned long long> lastLookup{0};
    static inline std::atomic<long long> work{0};
};
