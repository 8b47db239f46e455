// One undo record: the lines a change replaced and the caret before it.
#pragma once

#include "KIV_UTIL/SStringList.h"

class SceUndo {
public:
    SceUndo();
    SceUndo(const SceUndo& other);
    SceUndo& operator=(const SceUndo& other);
    virtual ~SceUndo();
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SceUndo"; }

    // The lines as they were before the change.
    SStringList lines;
    int firstLine = 0;
    int cursorColumn = 0;
    int cursorRow = 0;
    // Lines that stand in place of the saved ones after the change.
    int linesAfter = 0;
    // 0: a step of its own; 1: a step that chained records may follow; 2: chained to the one before.
    int kind = 0;
};
