// List of owned texts: splitting and joining text, command-line arguments, case-blind search.
#pragma once

#include "KIV_UTIL/SComparableList.h"

class SStringList : public SComparableList<SString, true> {
public:
    SStringList();
    SStringList(const SStringList& other);
    SStringList& operator=(const SStringList& other);
    ~SStringList() override;

    const char* className() const override;

    // Item i against value, bytes as unsigned; with ignoreCase set A-Z count as a-z.
    int compare(int i, const SString& value) override;
    // Item i against item j, always case-sensitive.
    int compare(int i, int j);

    SString join(const SString& separator);
    // Clears the list, then one item per field, empty fields included.
    int split(const SString& text, const SString& separator);
    // Appends the pieces before each separator (and the rest), skipping a trailing empty one.
    int addTokens(const SString& text, const SString& separator, int unique);
    // Clears the list, then the fields between separators outside quotes; quotePairs lists
    // opener and closer pairs, quotes nest, and with apostropheEscapes "'" hides the next byte.
    int splitQuoted(const SString& text, char separator, const SString& quotePairs, int apostropheEscapes);
    // Clears the list, then the arguments of a command line.
    int splitArguments(const SString& text);

    int ignoreCase;
};
