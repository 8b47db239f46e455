// A static text that follows its owner control: placed beside it, moved, shown, hidden and closed with it.
#pragma once

#include "gui/SStatic.h"

class SLabel : public SStatic {
public:
    SLabel() = default;
    const char* className() const override { return "SLabel"; }
    ~SLabel() override = default;
    void onObservedMessage(HWND source, int message, int wParam, int lParam, int userValue) override;
    // Labels keep following their owners while the layouter is on.
    void startPositioning() override {}
    void endPositioning() override {}

    void attach(SWindow* newOwner, const SString& newText, int dx, int dy, int newWidth, int newHeight);
    void updatePosition();

    int offsetX = 0;
    SWindow* owner = nullptr;  // not owned
    int offsetY = 0;
    SString text;
    int width = -1;   // -1: the owner's
    int height = -1;  // -1: the owner's
};
