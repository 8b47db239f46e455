// Text-to-number map.
#include "KIV_UTIL/SMapStringToNum.h"

SMapStringToNum::SMapStringToNum() = default;

SMapStringToNum::~SMapStringToNum() = default;

const char* SMapStringToNum::className() const
{
    return "SMapStringToNum";
}

SString SMapStringToNum::toString(const SString& valueSeparator, const SString& entrySeparator)
{
    return joinPairs(valueSeparator, entrySeparator, [](int value) { return SString::fromInt(value, 1, 10, -1); });
}
