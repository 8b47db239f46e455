// The styles of a syntax schema by name.
#include "KIV_COLOREDIT_SYNTAX/SceStyleList.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SStringList.h"

SceStyleList::SceStyleList() = default;

SceStyleList::~SceStyleList() = default;

int SceStyleList::load(SFileIni& ini)
{
    removeAll();
    SStringList keys;
    SStringList values;
    ini.readSection("styles", keys, &values, 1);
    for (int i = 0; i < keys.getCount(); ++i) {
        SString entry = keys.getAt(i);
        entry.append("|");
        entry.append(values.getAt(i));
        set(keys.getAt(i), SceStyle(entry));
        debug.print(entry);
    }
    return 1;
}

SceStyle* SceStyleList::get(const SString& name, int create)
{
    return &SMap::get(name, create);
}
