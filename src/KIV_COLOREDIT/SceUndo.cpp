// One undo record.
#include "KIV_COLOREDIT/SceUndo.h"

SceUndo::SceUndo() = default;

SceUndo::SceUndo(const SceUndo& other)
{
    *this = other;
}

SceUndo& SceUndo::operator=(const SceUndo& other)
{
    if (this == &other)
        return *this;
    lines = other.lines;
    firstLine = other.firstLine;
    cursorColumn = other.cursorColumn;
    cursorRow = other.cursorRow;
    linesAfter = other.linesAfter;
    kind = other.kind;
    return *this;
}

SceUndo::~SceUndo() = default;
