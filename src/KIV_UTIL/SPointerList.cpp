// List of pointers that belong to others.
#include "KIV_UTIL/SPointerList.h"

#include <cstdint>

SPointerList::SPointerList() = default;

SPointerList::~SPointerList() = default;

const char* SPointerList::className() const
{
    return "SPointerList";
}

int SPointerList::compare(int i, void* value)
{
    auto item = reinterpret_cast<uintptr_t>(getAt(i));
    auto other = reinterpret_cast<uintptr_t>(value);
    return item < other ? -1 : item > other ? 1 : 0;
}

int SPointerList::compare(int i, int j)
{
    return compare(i, getAt(j));
}
