// The caret and the selection of one editor, its geometry and the cursor keys.
#pragma once

#include "KIV_UTIL/SPoint.h"

class SceData;
class SceEditorView;

// Positions are (row, column) with column a character index; the visual column counts cells
// after tab expansion. The selection runs from the earlier of anchor and caret up to, not
// including, the later one.
class SceCursor {
public:
    virtual ~SceCursor() = default;
    virtual int onKeyDown(int virtualKey);
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SceCursor"; }
    virtual int moveLeft();
    virtual int moveRight();

    int isSelected(int atRow, int atColumn) const;
    // 1 when the anchor is the start.
    int getSelection(int& fromRow, int& fromColumn, int& toRow, int& toColumn) const;
    void clearSelection();
    void extendTo(int toRow, int toColumn);
    void selectRange(int offset, int length, int baseRow, int baseColumn);
    void selectAll();
    // Caret and selection from a stored editor state, every position bounded to the text.
    void restore(int caretRow, int caretColumn, int selected, int fromRow, int fromColumn);

    void setPosition(int toRow, int toColumn);
    void setVisualPosition(int toRow, int toVisualColumn);
    void updateVisual();
    void applyVisual();
    // With before set the character before the caret, else the one at it; line feed (10) for a
    // line break, 0 at the ends of the text.
    unsigned int getCharAt(int before) const;

    // Advances over the character at column; 1 when further characters follow it.
    int stepVisual(int atRow, int& atColumn, int& atVisualColumn, int& x) const;
    // The visual column of a position, also stored in visualColumn.
    int getVisualColumn(int atRow, int atColumn);
    // horizontal 'm' middle or 'r' right, vertical 'm' middle or 'b' bottom; device pixels.
    SPoint positionToPoint(int atRow, int atColumn, char horizontal, char vertical) const;
    void hitTest(const SPoint& point, int& atRow, int& atColumn, int nearest, int* atVisualColumn) const;
    void placeCaret();
    // A mouse click; extend when Shift is held.
    void placeAt(const SPoint& point, int extend);

    SceEditorView* editor = nullptr;
    int row = 0;
    int column = 0;
    int visualColumn = 0;
    int visualRow = 0;
    int hasSelection = 0;
    int anchorRow = 0;
    int anchorColumn = 0;
    SceData* document = nullptr;

private:
    // What getCharAt tells for another position.
    unsigned int charNear(int atRow, int atColumn, int before) const;
    // Moves a position one character on (forward) or back, across line ends; 0 at the text's ends.
    int step(int& atRow, int& atColumn, int forward) const;
    int measureVisual(int atRow, int atColumn) const;
    int lineCount() const;
    int lineLength(int atRow) const;
    void repaintRows(int rowA, int rowB);
    void wordMove(int forward);
};
