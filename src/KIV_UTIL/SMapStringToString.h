// Text-to-text map: settings, attributes and placeholder values; reads and writes key=value texts.
#pragma once

#include "KIV_UTIL/SMap.h"

class SMapStringToString : public SMap<SString, SString> {
public:
    SMapStringToString();
    ~SMapStringToString() override;

    const char* className() const override;

    // key, valueSeparator, value for each pair, entrySeparator between pairs.
    SString toString(const SString& valueSeparator, const SString& entrySeparator);
    // Reads pairs (the later of two equal keys wins); the number read, or -1 for a malformed entry.
    int parse(const SString& text, const SString& entrySeparator, const SString& valueSeparator, int clearFirst);
    // A copy of text with each prefix + key + suffix replaced by the key's value. Values are
    // inserted as they are: a placeholder inside a value is never filled.
    SString substitute(const SString& text, const SString& prefix, const SString& suffix);
};
