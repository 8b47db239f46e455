// Keeps a child window at its distance from chosen edges of its parent when the parent is resized.
#pragma once

#include "KIV_UTIL/SRect.h"
#include "KIV_UTIL/SSize.h"

// Flags of an anchor: the edges are chosen from the position, the reference is valid, and the
// parent edges the child keeps its distance to.
constexpr int ANCHOR_AUTO = 0x1;
constexpr int ANCHOR_RECORDED = 0x2;
constexpr int ANCHOR_TOP = 0x1000;
constexpr int ANCHOR_LEFT = 0x2000;
constexpr int ANCHOR_RIGHT = 0x4000;
constexpr int ANCHOR_BOTTOM = 0x8000;
constexpr int ANCHOR_EDGES = ANCHOR_TOP | ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_BOTTOM;

class SAnchor {
public:
    SAnchor() = default;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SAnchor"; }
    virtual ~SAnchor() = default;

    // Chooses the edge bits from where the child lies in the parent, when the automatic bit is set.
    void autoAnchor(const SRect& parentRect, const SRect& childRect);
    // Stores the child's rectangle and the parent's size once.
    void record(const SRect& childRect, const SSize& parentSize);
    // 1 when out holds the child's rectangle for the parent's new size.
    int apply(SRect& out, const SRect& childRect, const SSize& parentSize);

    int flags = 0;
    float xFactor = 1.0f;
    float yFactor = 1.0f;
    float widthFactor = 1.0f;
    float heightFactor = 1.0f;
    SRect referenceRect;
    SSize referenceSize;
};
