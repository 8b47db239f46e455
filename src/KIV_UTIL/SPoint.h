// A point in the integer coordinates of a device or window.
#pragma once

#include "KIV_UTIL/SString.h"

class SPoint {
public:
    SPoint() = default;
    SPoint(int x, int y) : x(x), y(y) {}
    SPoint(const SPoint&) = default;
    SPoint& operator=(const SPoint&) = default;
    virtual ~SPoint() = default;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SPoint"; }

    SPoint operator+(const SPoint& other) const { return SPoint(x + other.x, y + other.y); }
    SPoint operator-(const SPoint& other) const { return SPoint(x - other.x, y - other.y); }
    int operator==(const SPoint& other) const { return x == other.x && y == other.y; }
    int operator!=(const SPoint& other) const { return !(*this == other); }

    // x and y from the first two tokens of text.
    void parse(SString text, const SString& separator);

    int x = 0;
    int y = 0;
};
