// Perl-compatible regular expressions written as delimiter, body, delimiter and option letters.
#pragma once

#include <cstdint>

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SStringList.h"

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

// Patterns and subjects are UTF-8: "." takes one character and "i" folds umlauts. Invalid bytes
// in a subject never match anything but do not stop a search. Option letters: A anchored,
// D dollar at the very end only, U ungreedy, X unknown escapes such as "\q" are errors
// (without X they stand for the letter), u Unicode classes (\w, \d, \b also for letters
// such as ä), i caseless, m multi-line, s dot matches line breaks, x extended. Errors are
// shown through the error object.
class SRegExp {
public:
    // At most this many offset pairs (the whole match and its groups) come back from a match.
    static constexpr int maxPairs = 1666;

    SRegExp();
    SRegExp(const SRegExp&) = delete;
    SRegExp& operator=(const SRegExp&) = delete;
    virtual ~SRegExp();

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SRegExp"; }

    // Compiles "%body%options"; 1 on success, 0 after the error box (the object then has no pattern).
    int setPattern(const SString& pattern);

    // One match from startOffset with PCRE2 match options; 1 when something matched.
    int match(const SString& subject, int startOffset, int options);
    // Byte offset of the first match at or after startOffset, -1 when there is none.
    int findOne(const SString& subject, int startOffset);
    // Appends each match and then its groups to results; returns the number of matches.
    int findAll(const SString& subject, SStringList& results);
    // Every non-empty match replaced; "{{n}}" in replacement stands for group n (0: the whole
    // match). Each further match is searched in the rest behind the previous one as a text of
    // its own, so "^" matches again there.
    SString replace(const SString& subject, const SString& replacement);
    // Appends the whole last match and its groups; returns how many were appended.
    int getGroups(SStringList& list);

    SString replace(const SString& subject, const SString& pattern, const SString& replacement);
    int findOne(const SString& subject, const SString& pattern, int startOffset);
    int findAll(const SString& subject, const SString& pattern, SStringList& results);

private:
    // knownValid: the text is valid UTF-8 and startOffset at a character, so nothing is checked.
    int run(const char* text, int length, int startOffset, uint32_t options, bool knownValid = false);
    // The stored subject may be searched unchecked.
    bool isValidSubject() const;
    SString pairText(const SString& text, int base, int pair) const;
    SString expand(const SString& replacement, const SString& text, int base) const;
    void releasePattern();

    pcre2_real_code_8* code = nullptr;       // stray bytes in a subject never match
    pcre2_real_code_8* validCode = nullptr;  // the same for subjects of valid UTF-8, or none
    pcre2_real_match_data_8* matchData;
    SString subject;
    int resultCount = -1;
};
