// One colouring rule of a syntax schema: a word rule or a span rule, with its style and tips.
#pragma once

#include <array>
#include <vector>

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SStringList.h"

class SFileIni;
class SceStyle;
class SceTip;
class SceTipList;

// Rules are made in place by their list and never copied. Whoever changes `words` after the
// load (the assembler plug-in's label rule) calls indexWords afterwards, on the thread that
// colours.
class SceRul {
public:
    // Bits of `flags`.
    static constexpr int ignoreCaseFlag = 1;
    static constexpr int fillToRightScreenBorderFlag = 2;
    static constexpr int ignoreWordBoundaryFlag = 4;
    static constexpr int isBraceFlag = 8;

    SceRul();
    SceRul(const SceRul&) = delete;
    SceRul& operator=(const SceRul&) = delete;
    virtual ~SceRul();

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SceRul"; }

    // Reads the keys of one rule section body; tip sections named by the word list come from ini.
    void load(const SString& body, SFileIni& ini);
    // Reads one tip section: its words join the word list, its tips the tip list.
    void loadTips(const SString& section, SFileIni& ini);
    // A copy of the first tip of word; an empty tip when there is none.
    SceTip findTip(const SString& word) const;

    // At byte pos of the NUL-ended line text: this rule or null, and in *length the bytes the
    // match covers. A length beyond the line's end means a span that stays open. open is the
    // span still open from before pos; a span rule continues only itself.
    SceRul* match(SceRul* open, const char* text, int pos, int* length);
    SceRul* matchWords(const char* text, int pos, int* length);
    SceRul* matchSpan(SceRul* open, const char* text, int pos, int* length);

    // Rebuilds the first-byte index of the words; the list order within a first byte is kept.
    void indexWords();

    SceStyle* style;
    SString styleName;
    int flags;
    SStringList words;
    int isLanguage;
    SString helpFile;
    int isComment;
    int knowBackslash;
    SString end;
    SString start;
    SceTipList* tips;  // owned, made with the first tip section

private:
    // Word indexes by first byte (folded with ignoreCase), each in list order.
    std::array<std::vector<int>, 256> wordsByFirstByte;
    int indexedWords;
};
