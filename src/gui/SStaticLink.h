// A static text that reports clicks to its parent and shows the hand cursor.
#pragma once

#include "gui/SStatic.h"

class SStaticLink : public SStatic {
public:
    SStaticLink() = default;
    const char* className() const override { return "SStaticLink"; }
    ~SStaticLink() override = default;
    void onLButtonDown(int keys, int x, int y) override;
    void onMouseMove(int keys, int x, int y) override;

    SString linkText;  // kept for the user; the class never reads it
};
