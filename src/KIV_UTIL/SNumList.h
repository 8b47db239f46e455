// List of 32-bit signed numbers, read from and written to text.
#pragma once

#include "KIV_UTIL/SComparableList.h"

class SNumList : public SComparableList<int, false> {
public:
    SNumList();
    ~SNumList() override;

    const char* className() const override;

    // Item i against value, signed. Two items compare as compare(i, getAt(j)).
    int compare(int i, int value) override;

    // One number per field between separators; returns how many were added.
    int split(const SString& text, const SString& separator);
    // Sizes from comma fields: plain numbers, "n%" of total, and "*" taking what is left.
    void parseSizes(int total, const SString& text);
    // Numbers and quoted characters separated by blanks or commas; with errorOut every piece
    // must be a number, and the first that is not is written there and gives 0.
    int parse(const SString& text, int clearFirst, SString* errorOut);
    SString join(const SString& separator);
};
