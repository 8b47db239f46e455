// One tooltip control with one tool over its owner's client area; the text is asked for each time
// the tip shows.
#pragma once

#include "KIV_UTIL/SPoint.h"
#include "KIV_UTIL/SRect.h"
#include "KIV_UTIL/SString.h"
#include "platform/Controls.h"

class SToolTip {
public:
    SToolTip();
    SToolTip(const SToolTip&) = delete;
    SToolTip& operator=(const SToolTip&) = delete;

    // Supplies the stored text to the owner's TTN_GETDISPINFO; returns the result it was given.
    virtual LRESULT onNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result);
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SToolTip"; }
    // The tooltip window goes with its owner.
    virtual ~SToolTip() = default;

    int create(HWND newOwner, int balloon);
    void setText(const SString& newText, const SString& title, int icon);
    int setToolRect(const SRect& rect);
    int activate(int on);
    int pop();
    int setAutoPopTime(int ms);
    int setMaxWidth(int width);
    int trackPosition(const SPoint& point);
    int trackActivate(int on);
    int removeTool();

    HWND window = nullptr;
    TOOLINFO toolInfo{};
    HWND owner = nullptr;
    SString text = "Tip-Text";

private:
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam);
};
