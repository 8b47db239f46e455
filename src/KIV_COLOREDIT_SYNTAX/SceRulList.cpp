// The rules of a syntax schema in the order of their sections.
#include "KIV_COLOREDIT_SYNTAX/SceRulList.h"

#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SStringList.h"

SceRulList::SceRulList() = default;

SceRulList::~SceRulList() = default;

int SceRulList::load(SFileIni& ini)
{
    removeAll();
    SStringList names;
    SStringList bodies;
    ini.getSectionNames(names, "rul*", &bodies);
    for (int i = 0; i < names.getCount(); ++i)
        getAt(add()).load(bodies.getAt(i), ini);
    return 1;
}

SceRul* SceRulList::match(SceRul* open, const char* text, int pos, int* length)
{
    if (open)
        return open->match(open, text, pos, length);
    SceRul** rules = getBuffer();
    for (int i = 0; i < count; ++i)
        if (SceRul* found = rules[i]->match(nullptr, text, pos, length))
            return found;
    *length = 0;
    return nullptr;
}
