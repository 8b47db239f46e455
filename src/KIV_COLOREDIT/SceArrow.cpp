// The label arrow.
#include "KIV_COLOREDIT/SceArrow.h"

#include <algorithm>
#include <cstdlib>

#include "KIV_COLOREDIT/SceData.h"
#include "KIV_COLOREDIT/SceEditorView.h"

void SceArrow::show(const SPoint& from, const SPoint& to)
{
    if (shown && from == source && to == target)
        return;
    if (shown)
        repaint();
    source = from;
    target = to;
    shown = 1;
    repaint();
}

void SceArrow::hide(int repaintArea)
{
    if (shown && repaintArea)
        repaint();
    shown = 0;
}

int SceArrow::getLine(SPoint& from, SPoint& to) const
{
    int left = document ? document->gutterWidth : 0;
    from = SPoint(left + source.x, source.y);
    to = SPoint(left + target.x, target.y);
    return shown;
}

void SceArrow::repaint()
{
    if (!editor)
        return;
    SPoint from, to;
    getLine(from, to);
    SPoint a = editor->logicalToDevice(SPoint(std::min(from.x, to.x), std::max(from.y, to.y)));
    SPoint b = editor->logicalToDevice(SPoint(std::max(from.x, to.x), std::min(from.y, to.y)));
    int left = std::min(a.x, b.x);
    int top = std::min(a.y, b.y);
    editor->invalidateRect(SRect(left, top, std::abs(b.x - a.x) + 5, std::abs(b.y - a.y) + 3, 0));
}
