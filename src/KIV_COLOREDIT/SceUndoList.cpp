// The editor's undo list.
#include "KIV_COLOREDIT/SceUndoList.h"

#include <algorithm>
#include <mutex>

#include "KIV_COLOREDIT/SceCursor.h"
#include "KIV_COLOREDIT/SceData.h"
#include "KIV_COLOREDIT/SceEditorView.h"

SceUndoList::SceUndoList() = default;

SceUndoList::~SceUndoList()
{
    removeAll();
}

const char* SceUndoList::className() const
{
    return "SceUndoList";
}

SceUndo* SceUndoList::getLast(int back)
{
    if (back < 0 || count <= back)
        return nullptr;
    return items[count - 1 - back];
}

void SceUndoList::record(int firstLine, int lineCount, int linesAfter, int kind)
{
    SceUndo& entry = getAt(add());
    entry.firstLine = firstLine;
    entry.linesAfter = linesAfter;
    if (document) {
        SceLineList& lines = document->lines;
        for (int i = 0; i < lineCount && firstLine + i < lines.getCount(); ++i)
            if (firstLine + i >= 0)
                entry.lines.getAt(entry.lines.add()).append(lines.getAt(firstLine + i));
    }
    if (cursor) {
        entry.cursorRow = cursor->row;
        entry.cursorColumn = cursor->column;
    }
    entry.kind = kind;
    if (kind != 2 || count == 1)
        ++steps;
    if (steps > limit) {
        // The oldest step goes whole: its first record and the chained ones after it.
        TypedList<SceUndo>::removeAt(0);
        while (count > 1 && items[0]->kind == 2)
            TypedList<SceUndo>::removeAt(0);
        --steps;
    }
    if (editor)
        editor->setModified(1);
}

void SceUndoList::undo()
{
    SceUndo* entry = getLast(0);
    if (!entry || !document)
        return;
    if (cursor)
        cursor->clearSelection();
    SceLineList& lines = document->lines;
    std::unique_lock<std::recursive_mutex> guard(lines.getMutex());
    int countBefore = lines.getCount();
    int first = entry->firstLine;
    int last = first;
    for (;;) {
        // The lines the change made give way to the saved ones, which come back uncoloured.
        lines.replaceLines(entry->firstLine, entry->linesAfter, entry->lines);
        int saved = entry->lines.getCount();
        first = std::min(first, entry->firstLine);
        last = std::max(last, entry->firstLine + std::max(saved, 1) - 1);
        if (count > 1 && entry->kind == 2) {
            TypedList<SceUndo>::removeAt(count - 1);
            entry = getLast(0);
        } else {
            break;
        }
    }
    if (lines.getCount() == 0)
        lines.add();
    lines.measureLongestLine();
    int countAfter = lines.getCount();
    guard.unlock();
    if (cursor)
        cursor->setPosition(entry->cursorRow, entry->cursorColumn);
    if (editor) {
        editor->scrollToCaret();
        editor->invalidateLines(first, last - first + 1, 1);
        if (countAfter != countBefore)
            editor->invalidateAll();
    }
    TypedList<SceUndo>::removeAt(count - 1);
    --steps;
}

void SceUndoList::removeAll()
{
    for (int i = 0; i < count; ++i)
        delete items[i];
    count = 0;
    fitSlotBlock(items, capacity, 0);
    steps = 0;
    onChange(-1);
}
