// An integer range such as a scroll bar's positions; constructed minimum first, kept maximum first.
#pragma once

#include "KIV_UTIL/SString.h"

class SRange {
public:
    SRange() = default;
    SRange(int min, int max) : max(max), min(min) {}
    SRange(const SRange&) = default;
    SRange& operator=(const SRange&) = default;
    virtual ~SRange() = default;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SRange"; }

    // min from the text before the first separator, max from the text after it (0 without one).
    void parse(const SString& text, const SString& separator);

    int max = 0;
    int min = 0;
};
