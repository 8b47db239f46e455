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
    SString result;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            result.append(entrySeparator);
        result.append(*pairs[i].key);
        result.append(valueSeparator);
        result.append(SString::fromInt(*pairs[i].value, 1, 10, -1));
    }
    return result;
}
