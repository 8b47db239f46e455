// Text-to-number map; the colour-name table builds on it.
#pragma once

#include "KIV_UTIL/SMap.h"

class SMapStringToNum : public SMap<SString, int> {
public:
    SMapStringToNum();
    ~SMapStringToNum() override;

    const char* className() const override;

    // key, valueSeparator, value with thousands separators ("1.234.567"), entrySeparator between pairs.
    SString toString(const SString& valueSeparator, const SString& entrySeparator);
};
