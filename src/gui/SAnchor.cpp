// Anchoring of a child to its parent's edges: edges chosen from the position, a reference taken
// once, the child moved or stretched by the parent's change of size.
#include "gui/SAnchor.h"

// Chooses which parent edges a child follows and works out its rectangle after the parent changes
// size. The edge bits, the recorded mark and the reference are shared state: record fills the
// reference once, and apply measures later sizes against it. A child near two opposite edges, such
// as x 10 and width 180 in a parent 200 wide with zones of 40, is stretched; one near only the
// right or bottom edge is moved.
void SAnchor::autoAnchor(const SRect& parentRect, const SRect& childRect)
{
    if (!(flags & ANCHOR_AUTO))
        return;
    flags &= ~ANCHOR_EDGES;
    int zoneX = static_cast<int>(parentRect.width * 0.2);
    int zoneY = static_cast<int>(parentRect.height * 0.2);
    if (childRect.x < zoneX)
        flags |= ANCHOR_LEFT;
    if (childRect.y < zoneY)
        flags |= ANCHOR_TOP;
    if (childRect.x + childRect.width > parentRect.width - zoneX)
        flags |= ANCHOR_RIGHT;
    if (childRect.y + childRect.height > parentRect.height - zoneY)
        flags |= ANCHOR_BOTTOM;
}

void SAnchor::record(const SRect& childRect, const SSize& parentSize)
{
    if (flags & ANCHOR_RECORDED)
        return;
    flags |= ANCHOR_RECORDED;
    referenceRect = childRect;
    referenceSize = parentSize;
}

int SAnchor::apply(SRect& out, const SRect& childRect, const SSize& parentSize)
{
    if (!(flags & ANCHOR_RECORDED)) {
        record(childRect, parentSize);
        return 0;
    }
    if (!(flags & ANCHOR_EDGES))
        return 0;
    out = childRect;
    // Measured from the reference, not from the previous call, so rounding does not add up: 400 to
    // 500 gives dW 100.
    int dW = parentSize.width - referenceSize.width;
    int dH = parentSize.height - referenceSize.height;
    if (flags & ANCHOR_RIGHT) {
        if (flags & ANCHOR_LEFT)
            out.width = referenceRect.width + static_cast<int>(dW * widthFactor);
        else
            out.x = referenceRect.x + static_cast<int>(dW * xFactor);
    }
    if (flags & ANCHOR_BOTTOM) {
        if (flags & ANCHOR_TOP)
            out.height = referenceRect.height + static_cast<int>(dH * heightFactor);
        else
            out.y = static_cast<int>(referenceRect.y + dH * yFactor);
    }
    return 1;
}
