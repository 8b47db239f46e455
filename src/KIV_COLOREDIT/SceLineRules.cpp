// The rule cells of one editor line.
#include "KIV_COLOREDIT/SceLineRules.h"

#include <cstring>

#include "KIV_SYSTEM/SDebug.h"

SceLineRules::SceLineRules() = default;

SceLineRules::~SceLineRules() = default;

const char* SceLineRules::className() const
{
    return "SceLineRules";
}

void SceLineRules::onChange(int) {}

int SceLineRules::setAt(int index, SceRul* rule)
{
    if (!checkIndex(index, count - 1, "getAt"))
        return 0;
    items[index] = rule;
    onChange(index);
    return 1;
}

int SceLineRules::insertAt(int index)
{
    return insertAt(index, nullptr);
}

int SceLineRules::insertAt(int index, SceRul* rule)
{
    if (!checkIndex(index, count, "insertAt"))
        return -1;
    openSlot(index, rule);
    onChange(index);
    return index;
}

int SceLineRules::add()
{
    return insertAt(count, nullptr);
}

int SceLineRules::add(SceRul* rule)
{
    return insertAt(count, rule);
}

void SceLineRules::append(SceRul* const* rules, int added)
{
    if (added <= 0)
        return;
    fitSlotBlock(items, capacity, count + added);
    std::memcpy(items + count, rules, sizeof(SceRul*) * static_cast<size_t>(added));
    count += added;
    onChange(count - 1);
}

void SceLineRules::removeAt(int index)
{
    if (!checkIndex(index, count - 1, "removeAt"))
        return;
    closeSlot(index);
    onChange(-1);
}

void SceLineRules::removeAll()
{
    count = 0;
    fitSlotBlock(items, capacity, 0);
    onChange(-1);
}

SceRul* SceLineRules::getRulAt(int column) const
{
    if (column < 0 || column >= count)
        return nullptr;
    SceRul* rule = items[column];
    if (!rule)
        debug.print("FEHLER: SceLineRules::getRulAt(..): p1==NULL");
    return rule;
}
