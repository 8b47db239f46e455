// The editor's undo: whole-line snapshots taken before each change, chained into user steps.
#pragma once

#include "KIV_COLOREDIT/SceUndo.h"
#include "KIV_UTIL/TypedList.h"

class SceCursor;
class SceData;
class SceEditorView;

// Records oldest first. A step is a record of kind 0 or 1 (or the oldest record) with the
// kind-2 records that follow it; undo reverts one step. The limit counts steps, so a change of
// many lines (a formatting run) is always undone whole.
class SceUndoList : public TypedList<SceUndo> {
public:
    SceUndoList();
    ~SceUndoList() override;
    const char* className() const override;

    // The record back places before the newest; null when there are not that many.
    SceUndo* getLast(int back);
    // Saves lineCount lines from firstLine and the caret before a change.
    void record(int firstLine, int lineCount, int linesAfter, int kind);
    void undo();
    void removeAll();

    int limit = 30;
    SceData* document = nullptr;
    SceEditorView* editor = nullptr;
    SceCursor* cursor = nullptr;

private:
    // Steps held; kept by record, undo and removeAll.
    int steps = 0;
};
