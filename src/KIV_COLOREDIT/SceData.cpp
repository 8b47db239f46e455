// The document record of one editor.
#include "KIV_COLOREDIT/SceData.h"

SceData::SceData() : fontName("Courier New")
{
    lines.add();
}

SceData::~SceData() = default;

int SceData::getCharClass(unsigned int c)
{
    if (c == 0)
        return 0;
    if (c <= 32)
        return ' ';
    if (SceLineList::isWordChar(c))
        return 'A';
    return 0xA7;
}
