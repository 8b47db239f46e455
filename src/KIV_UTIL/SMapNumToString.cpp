// Number-to-text map.
#include "KIV_UTIL/SMapNumToString.h"

SMapNumToString::SMapNumToString() = default;

SMapNumToString::~SMapNumToString() = default;

const char* SMapNumToString::className() const
{
    return "SMapNumToString";
}
