// One named colour pair of a syntax schema.
#pragma once

#include "KIV_UTIL/SString.h"

class SceStyle {
public:
    // Black on white, the editor's plain text, until parsed or assigned.
    SceStyle();
    // text: name|fg|bg, each colour "r,g,b".
    explicit SceStyle(const SString& text);
    SceStyle(const SceStyle& other) = default;
    SceStyle& operator=(const SceStyle& other) = default;
    virtual ~SceStyle();

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SceStyle"; }

    void parse(const SString& text);

    int foreground;  // COLORREF 0x00BBGGRR
    SString name;
    int background;  // COLORREF
};
