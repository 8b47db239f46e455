// The brace block.
#include "KIV_COLOREDIT/SceMarkedBlock.h"

void SceMarkedBlock::set(int row1, int column1, int row2, int column2)
{
    if (row2 < row1 || (row2 == row1 && column2 < column1)) {
        set(row2, column2, row1, column1);
        return;
    }
    startRow = row1;
    startColumn = column1;
    endRow = row2;
    endColumn = column2;
}

int SceMarkedBlock::contains(int row, int column) const
{
    if (twoPointsOnly)
        return (row == startRow && column == startColumn) || (row == endRow && column == endColumn) ? 1 : 0;
    if (row < startRow || row > endRow)
        return 0;
    if (row == startRow && column < startColumn)
        return 0;
    if (row == endRow && column > endColumn)
        return 0;
    return 1;
}
