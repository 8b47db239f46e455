// A width and a height; constructed width first, kept height first.
#pragma once

#include "KIV_UTIL/SString.h"

class SSize {
public:
    SSize() = default;
    SSize(int width, int height) : height(height), width(width) {}
    SSize(const SSize&) = default;
    SSize& operator=(const SSize&) = default;
    virtual ~SSize() = default;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SSize"; }

    void set(int newWidth, int newHeight)
    {
        width = newWidth;
        height = newHeight;
    }
    int operator==(const SSize& other) const { return width == other.width && height == other.height; }
    int operator!=(const SSize& other) const { return !(*this == other); }

    // width and height from the first two tokens of a copy of text.
    void parse(const SString& text, const SString& separator);

    int height = 0;
    int width = 0;
};
