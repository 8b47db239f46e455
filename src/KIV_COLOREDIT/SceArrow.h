// The line drawn from a label's use to its definition.
#pragma once

#include "KIV_UTIL/SPoint.h"

class SceData;
class SceEditorView;

// Points are logical units relative to the text's left edge (y grows upwards).
class SceArrow {
public:
    virtual ~SceArrow() = default;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SceArrow"; }

    // Repaints the old area (when shown) and the new one, unless the same arrow is shown already.
    void show(const SPoint& from, const SPoint& to);
    void hide(int repaint);
    // The line to draw in logical units, the gutter included; 0 when hidden.
    int getLine(SPoint& from, SPoint& to) const;

    SceEditorView* editor = nullptr;
    // Blue (0x00BBGGRR).
    int colour = 0xFF0000;
    SceData* document = nullptr;
    SPoint target;
    SPoint source;
    int shown = 0;

private:
    void repaint();
};
