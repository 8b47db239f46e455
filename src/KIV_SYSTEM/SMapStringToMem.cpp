// Text-to-byte-block map.
#include "KIV_SYSTEM/SMapStringToMem.h"

SMapStringToMem::SMapStringToMem() = default;

SMapStringToMem::~SMapStringToMem() = default;

const char* SMapStringToMem::className() const
{
    return "SMapStringToMem";
}

SMem& SMapStringToMem::getOrAdd(const SString& key)
{
    return (*this)[key];
}

SString SMapStringToMem::toString(const SString& valueSeparator, const SString& entrySeparator)
{
    SString result;
    for (int i = 0; i < count; ++i) {
        if (!result.isEmpty())
            result.append(entrySeparator);
        result.append(*pairs[i].key);
        result.append(valueSeparator);
        result.append(pairs[i].value->toHexDump(16));
    }
    return result;
}
