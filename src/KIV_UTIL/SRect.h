// A rectangle of a device or window, with a y-up flag for the metric mappings and a Windows RECT form.
#pragma once

#include "KIV_UTIL/SPoint.h"
#include "KIV_UTIL/SSize.h"
#include "KIV_UTIL/SString.h"
#include "platform/WinTypes.h"

class SRect {
public:
    SRect() = default;
    SRect(int x, int y, int width, int height, int yUp) : height(height), x(x), y(y), width(width), yUp(yUp) {}
    SRect(const RECT& r) : height(r.bottom - r.top), x(r.left), y(r.top), width(r.right - r.left) {}
    SRect(const SRect&) = default;
    SRect& operator=(const SRect&) = default;
    virtual ~SRect() = default;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SRect"; }

    // Copies the rectangle and its flag, not the cached RECT.
    SRect& copyFrom(const SRect& other);

    void set(int newX, int newY, int newWidth, int newHeight, int newYUp);
    // With yUp the extents are taken as absolute values.
    void set(const RECT& r, int newYUp);
    // The rectangle spanned by two corners; with the y-up flag y is the upper edge and height <= 0.
    void set(const SPoint& a, const SPoint& b);
    void setSize(const SSize& s);
    SSize getSize() const { return SSize(width, height); }
    int getRight() const { return x + width; }
    int getBottom() const { return y + height; }

    // Fills the cached RECT; the pointer stays valid as long as the rectangle.
    RECT* getRECT();

    // All four edges count as inside.
    int contains(const SPoint& p) const;
    // Compares position and extent only.
    int operator==(const SRect& other) const;

    void setMaxSize(const SSize& s);
    void setMinSize(const SSize& s);
    // Moves the rectangle into bounds, each axis adjusted once; with shrink it is first cut to their size.
    void moveInto(const SRect& bounds, int shrink);
    // Scales to fit target keeping the aspect ratio; flags 0x400/0x200 right/centre, 4/2 bottom/centre.
    // An empty rectangle stays as it is.
    void fitInto(const SRect& target, unsigned flags);
    // The larger overlap of the two axes when both overlap, else 0.
    int getOverlap(const SRect& other) const;
    SRect unite(const SRect& other) const;

    // x, y, width and height from the tokens of text; missing ones become 0.
    void parse(SString text, const SString& separator);
    SString toString(const SString& separator) const;

    int height = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int yUp = 0;
    RECT rect{};
};
