// A rectangle of a device or window, with a y-up flag for the metric mappings and a Windows RECT form.
#include "KIV_UTIL/SRect.h"

#include <algorithm>
#include <cstdlib>

SRect& SRect::copyFrom(const SRect& other)
{
    height = other.height;
    x = other.x;
    y = other.y;
    width = other.width;
    yUp = other.yUp;
    return *this;
}

void SRect::set(int newX, int newY, int newWidth, int newHeight, int newYUp)
{
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    yUp = newYUp;
}

void SRect::set(const RECT& r, int newYUp)
{
    yUp = newYUp;
    x = r.left;
    y = r.top;
    width = r.right - r.left;
    height = r.bottom - r.top;
    if (yUp) {
        width = std::abs(width);
        height = std::abs(height);
    }
}

void SRect::set(const SPoint& a, const SPoint& b)
{
    x = std::min(a.x, b.x);
    width = std::max(a.x, b.x) - x;
    if (yUp) {
        y = std::max(a.y, b.y);
        height = std::min(a.y, b.y) - y;
    } else {
        y = std::min(a.y, b.y);
        height = std::max(a.y, b.y) - y;
    }
}

void SRect::setSize(const SSize& s)
{
    width = s.width;
    height = s.height;
}

RECT* SRect::getRECT()
{
    rect = RECT{x, y, getRight(), getBottom()};
    return &rect;
}

int SRect::contains(const SPoint& p) const
{
    return x <= p.x && p.x <= getRight() && y <= p.y && p.y <= getBottom();
}

int SRect::operator==(const SRect& other) const
{
    return y == other.y && x == other.x && width == other.width && height == other.height;
}

void SRect::setMaxSize(const SSize& s)
{
    width = std::min(width, s.width);
    height = std::min(height, s.height);
}

void SRect::setMinSize(const SSize& s)
{
    width = std::max(width, s.width);
    height = std::max(height, s.height);
}

void SRect::moveInto(const SRect& bounds, int shrink)
{
    if (shrink)
        setMaxSize(bounds.getSize());
    if (x < bounds.x)
        x = bounds.x;
    else if (getRight() > bounds.getRight())
        x += bounds.getRight() - getRight();
    if (y < bounds.y)
        y = bounds.y;
    else if (getBottom() > bounds.getBottom())
        y += bounds.getBottom() - getBottom();
}

void SRect::fitInto(const SRect& target, unsigned flags)
{
    // An empty rectangle has no aspect ratio to keep.
    if (width == 0 || height == 0)
        return;
    double factor = std::min(double(target.height) / height, double(target.width) / width);
    width = int(width * factor);
    height = int(height * factor);
    int freeWidth = target.width - width;
    int freeHeight = yUp ? height - target.height : target.height - height;
    x = target.x;
    if (flags & 0x400)
        x += freeWidth;
    else if (flags & 0x200)
        x += freeWidth / 2;
    y = target.y;
    if (flags & 4)
        y += freeHeight;
    else if (flags & 2)
        y += freeHeight / 2;
}

// Overlap along one axis: which start lies inside the other span decides; the second rule wins a tie.
static int overlapOnAxis(int start, int end, int otherStart, int otherEnd)
{
    if (otherStart >= start && otherStart <= end)
        return end - otherStart;
    if (start >= otherStart && start <= otherEnd)
        return otherEnd - start;
    return 0;
}

int SRect::getOverlap(const SRect& other) const
{
    int v = overlapOnAxis(y, getBottom(), other.y, other.getBottom());
    int h = overlapOnAxis(x, getRight(), other.x, other.getRight());
    return v && h ? std::max(v, h) : 0;
}

SRect SRect::unite(const SRect& other) const
{
    int left = std::min({x, getRight(), other.x, other.getRight()});
    int right = std::max({x, getRight(), other.x, other.getRight()});
    int top = std::min({y, getBottom(), other.y, other.getBottom()});
    int bottom = std::max({y, getBottom(), other.y, other.getBottom()});
    if (yUp)
        std::swap(top, bottom);
    return SRect(left, top, std::abs(right - left), std::abs(bottom - top), yUp);
}

void SRect::parse(SString text, const SString& separator)
{
    x = text.cutToken(separator).toInt();
    y = text.cutToken(separator).toInt();
    width = text.cutToken(separator).toInt();
    height = text.cutToken(separator).toInt();
}

SString SRect::toString(const SString& separator) const
{
    SString result;
    result += x;
    result += separator;
    result += y;
    result += separator;
    result += width;
    result += separator;
    result += height;
    return result;
}
