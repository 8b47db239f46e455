// The caret and the selection of one editor.
#include "KIV_COLOREDIT/SceCursor.h"

#include <algorithm>
#include <cstdlib>

#include "KIV_COLOREDIT/SceData.h"
#include "KIV_COLOREDIT/SceEditorView.h"
#include "KIV_SYSTEM/SDebug.h"
#include "platform/Messages.h"

int SceCursor::lineCount() const
{
    return document ? document->lines.getCount() : 0;
}

int SceCursor::lineLength(int atRow) const
{
    if (atRow < 0 || atRow >= lineCount())
        return 0;
    return document->lines.getAt(atRow).getCharCount();
}

void SceCursor::repaintRows(int rowA, int rowB)
{
    if (editor)
        editor->invalidateLines(std::min(rowA, rowB), std::abs(rowA - rowB) + 1, 1);
}

int SceCursor::isSelected(int atRow, int atColumn) const
{
    if (!hasSelection)
        return 0;
    int fromRow, fromColumn, toRow, toColumn;
    getSelection(fromRow, fromColumn, toRow, toColumn);
    bool afterStart = atRow > fromRow || (atRow == fromRow && atColumn >= fromColumn);
    bool beforeEnd = atRow < toRow || (atRow == toRow && atColumn < toColumn);
    return afterStart && beforeEnd ? 1 : 0;
}

int SceCursor::getSelection(int& fromRow, int& fromColumn, int& toRow, int& toColumn) const
{
    if (anchorRow < row || (anchorRow == row && anchorColumn <= column)) {
        fromRow = anchorRow;
        fromColumn = anchorColumn;
        toRow = row;
        toColumn = column;
        return 1;
    }
    fromRow = row;
    fromColumn = column;
    toRow = anchorRow;
    toColumn = anchorColumn;
    return 0;
}

void SceCursor::clearSelection()
{
    if (!hasSelection)
        return;
    hasSelection = 0;
    repaintRows(anchorRow, row);
}

void SceCursor::extendTo(int toRow, int toColumn)
{
    if (!hasSelection && (toRow != row || toColumn != column)) {
        anchorRow = row;
        anchorColumn = column;
        hasSelection = 1;
    } else if (hasSelection && toRow == anchorRow && toColumn == anchorColumn) {
        hasSelection = 0;
    }
    setPosition(toRow, toColumn);
}

void SceCursor::selectRange(int offset, int length, int baseRow, int baseColumn)
{
    clearSelection();
    if (!document)
        return;
    int toRow, toColumn;
    document->lines.offsetToPosition(toRow, toColumn, offset, baseRow, baseColumn);
    setPosition(toRow, toColumn);
    anchorRow = row;
    anchorColumn = column;
    document->lines.offsetToPosition(toRow, toColumn, offset + length, baseRow, baseColumn);
    setPosition(toRow, toColumn);
    hasSelection = 1;
    repaintRows(anchorRow, row);
}

void SceCursor::selectAll()
{
    hasSelection = 1;
    debug.print("SceCursor::selectAll(..) hasSelection=true");
    anchorRow = 0;
    anchorColumn = 0;
    int last = lineCount() - 1;
    setPosition(last, lineLength(last) - 1);
}

void SceCursor::restore(int caretRow, int caretColumn, int selected, int fromRow, int fromColumn)
{
    int last = std::max(lineCount() - 1, 0);
    anchorRow = std::clamp(fromRow, 0, last);
    anchorColumn = std::clamp(fromColumn, 0, lineLength(anchorRow));
    hasSelection = selected ? 1 : 0;
    setPosition(caretRow, caretColumn);
}

void SceCursor::setPosition(int toRow, int toColumn)
{
    int lines = lineCount();
    row = std::clamp(toRow, 0, std::max(lines - 1, 0));
    if (lines == 0) {
        column = 0;
        visualColumn = 0;
    } else {
        column = std::clamp(toColumn, 0, lineLength(row));
    }
    updateVisual();
    placeCaret();
}

void SceCursor::setVisualPosition(int toRow, int toVisualColumn)
{
    visualRow = std::clamp(toRow, 0, std::max(lineCount() - 1, 0));
    visualColumn = std::max(toVisualColumn, 0);
    applyVisual();
    placeCaret();
}

void SceCursor::updateVisual()
{
    visualColumn = getVisualColumn(row, column);
    visualRow = row;
}

void SceCursor::applyVisual()
{
    int length = lineLength(visualRow);
    int atColumn = 0, reached = 0, x = 0;
    while (reached < visualColumn && atColumn < length)
        stepVisual(visualRow, atColumn, reached, x);
    visualColumn = reached;
    column = atColumn;
    row = visualRow;
}

unsigned int SceCursor::getCharAt(int before) const
{
    return charNear(row, column, before);
}

unsigned int SceCursor::charNear(int atRow, int atColumn, int before) const
{
    if (lineCount() == 0)
        return 0;
    const SceLine& line = document->lines.getAt(atRow);
    if (before) {
        if (atColumn <= 0)
            return atRow == 0 ? 0 : 10;
        return line.codeAt(atColumn - 1);
    }
    if (atColumn >= line.getCharCount())
        return atRow >= lineCount() - 1 ? 0 : 10;
    return line.codeAt(atColumn);
}

int SceCursor::step(int& atRow, int& atColumn, int forward) const
{
    if (!forward) {
        if (atRow <= 0 && atColumn <= 0)
            return 0;
        if (atColumn > 0) {
            --atColumn;
        } else {
            --atRow;
            atColumn = lineLength(atRow);
        }
        return 1;
    }
    int length = lineLength(atRow);
    if (atRow >= lineCount() - 1 && atColumn >= length)
        return 0;
    if (atColumn < length) {
        ++atColumn;
    } else {
        ++atRow;
        atColumn = 0;
    }
    return 1;
}

int SceCursor::moveLeft()
{
    int toRow = row, toColumn = column;
    if (!step(toRow, toColumn, 0))
        return 0;
    setPosition(toRow, toColumn);
    return 1;
}

int SceCursor::moveRight()
{
    int toRow = row, toColumn = column;
    if (!step(toRow, toColumn, 1))
        return 0;
    setPosition(toRow, toColumn);
    return 1;
}

int SceCursor::stepVisual(int atRow, int& atColumn, int& atVisualColumn, int& x) const
{
    if (lineCount() == 0) {
        atColumn = atVisualColumn = x = 0;
        return 0;
    }
    const SceLine& line = document->lines.getAt(atRow);
    int length = line.getCharCount();
    int more = atColumn < length - 1 ? 1 : 0;
    unsigned int c = line.codeAt(atColumn);
    ++atColumn;
    int charWidth = document->charSize.width;
    if (c == '\t') {
        int wanted = atVisualColumn + 1;
        int stop = 0;
        int step = 4;
        int stops = document->tabStops.getCount();
        for (int i = 0; stop < wanted; ++i) {
            if (i < stops)
                step = document->tabStops.getAt(i) - stop;
            if (step <= 0)
                step = 1;
            stop += step;
        }
        atVisualColumn = stop;
        x = stop * charWidth;
    } else {
        ++atVisualColumn;
        x += charWidth;
    }
    return more;
}

int SceCursor::measureVisual(int atRow, int atColumn) const
{
    int reached = 0, visual = 0, x = 0;
    int more = 1;
    while (reached < atColumn && more)
        more = stepVisual(atRow, reached, visual, x);
    return visual;
}

int SceCursor::getVisualColumn(int atRow, int atColumn)
{
    visualColumn = measureVisual(atRow, atColumn);
    return visualColumn;
}

SPoint SceCursor::positionToPoint(int atRow, int atColumn, char horizontal, char vertical) const
{
    int charWidth = document ? document->charSize.width : 0;
    int lineHeight = document ? document->charSize.height : 0;
    int x = (document ? document->gutterWidth : 0) + measureVisual(atRow, atColumn) * charWidth;
    if (horizontal == 'm')
        x += charWidth / 2;
    else if (horizontal == 'r')
        x += charWidth - 1;
    int y = -atRow * lineHeight;
    if (vertical == 'm')
        y -= lineHeight / 2;
    else if (vertical == 'b')
        y += 1 - lineHeight;
    SPoint point(x, y);
    return editor ? editor->logicalToDevice(point) : point;
}

void SceCursor::hitTest(const SPoint& point, int& atRow, int& atColumn, int nearest, int* atVisualColumn) const
{
    SPoint logical = editor ? editor->deviceToLogical(point) : point;
    int lineHeight = document ? document->charSize.height : 0;
    atRow = 0;
    atColumn = 0;
    if (atVisualColumn)
        *atVisualColumn = 0;
    if (lineHeight == 0 || lineCount() == 0)
        return;
    int y = std::min(logical.y, 0);
    atRow = std::clamp(std::abs(y / lineHeight), 0, lineCount() - 1);
    int x = logical.x - document->gutterWidth;
    int half = nearest ? document->charSize.width / 2 : 0;

    int length = lineLength(atRow);
    int beforeColumn = 0, beforeVisual = 0, beforeX = 0;
    int afterColumn = 0, afterVisual = 0, afterX = 0;
    while (length > 0) {
        beforeColumn = afterColumn;
        beforeVisual = afterVisual;
        beforeX = afterX;
        int more = stepVisual(atRow, afterColumn, afterVisual, afterX);
        if (!more || afterX + half >= x)
            break;
    }
    bool after = nearest && length > 0 && afterX - x < x - beforeX;
    atColumn = after ? afterColumn : beforeColumn;
    if (atVisualColumn)
        *atVisualColumn = after ? afterVisual : beforeVisual;
}

void SceCursor::placeCaret()
{
    if (!editor || !document)
        return;
    editor->setCaret(SPoint(document->gutterWidth + visualColumn * document->charSize.width,
                            -visualRow * document->charSize.height));
}

void SceCursor::placeAt(const SPoint& point, int extend)
{
    int toRow, toColumn;
    hitTest(point, toRow, toColumn, 1, nullptr);
    if (extend) {
        if (!hasSelection) {
            anchorRow = row;
            anchorColumn = column;
            hasSelection = 1;
        }
        setPosition(toRow, toColumn);
        if (editor)
            editor->invalidateAll();
        return;
    }
    clearSelection();
    setPosition(toRow, toColumn);
    anchorRow = row;
    anchorColumn = column;
}

void SceCursor::wordMove(int forward)
{
    // The caret is placed once at the end: placing it measures the line.
    int toRow = row, toColumn = column;
    int kind = SceData::getCharClass(charNear(toRow, toColumn, !forward));
    while (step(toRow, toColumn, forward)) {
        unsigned int c = charNear(toRow, toColumn, !forward);
        if (c == 0 || SceData::getCharClass(c) != kind)
            break;
    }
    setPosition(toRow, toColumn);
}

int SceCursor::onKeyDown(int virtualKey)
{
    int shift = editor ? editor->isKeyDown(VK_SHIFT) : 0;
    int control = editor ? editor->isKeyDown(VK_CONTROL) : 0;
    if (shift && !hasSelection) {
        anchorRow = row;
        anchorColumn = column;
        hasSelection = 1;
    }
    int oldRow = row;
    bool collapse = hasSelection && !shift;
    int fromRow, fromColumn, toRow, toColumn;
    getSelection(fromRow, fromColumn, toRow, toColumn);
    int last = std::max(lineCount() - 1, 0);
    int lineHeight = document ? document->charSize.height : 0;
    int visible = document ? document->visibleLines : 0;

    switch (virtualKey) {
    case VK_DOWN:
        setVisualPosition(visualRow + 1, visualColumn);
        break;
    case VK_UP:
        setVisualPosition(visualRow - 1, visualColumn);
        break;
    case VK_LEFT:
        if (collapse)
            setPosition(fromRow, fromColumn);
        else if (control)
            wordMove(0);
        else
            moveLeft();
        break;
    case VK_RIGHT:
        if (collapse)
            setPosition(toRow, toColumn);
        else if (control)
            wordMove(1);
        else
            moveRight();
        break;
    case VK_HOME:
        if (control) {
            setPosition(0, 0);
        } else {
            int length = lineLength(row);
            int blank = 0;
            while (blank < length - 1 && SceData::getCharClass(document->lines.getAt(row).codeAt(blank)) == ' ')
                ++blank;
            setPosition(row, column == blank ? 0 : blank);
        }
        break;
    case VK_END:
        if (control)
            setPosition(last, lineLength(last));
        else
            setPosition(row, lineLength(row));
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        if (control || !editor)
            return 0;
        if (virtualKey == VK_PRIOR && row == 0)
            return 0;
        int newRow = virtualKey == VK_PRIOR ? visualRow + 2 - visible : std::min(visualRow + visible - 2, last);
        int position = editor->getScrollPos(1) + (newRow - visualRow) * lineHeight;
        position = virtualKey == VK_PRIOR ? std::max(position, 0) : std::min(position, editor->getScrollMax(1));
        editor->setScrollPos(1, position, 1);
        setVisualPosition(newRow, visualColumn);
        editor->invalidateAll();
        break;
    }
    default:
        return 0;
    }

    if (shift) {
        extendTo(row, column);
        repaintRows(oldRow, row);
    } else if (hasSelection) {
        repaintRows(oldRow, row);
        clearSelection();
    }
    return 1;
}
