// The settings dialog part for where a view's lines break: at the window edge, after a fixed width, or at a newline code.
#pragma once

#include "gui/SEdit.h"
#include "testcentre/ViewConfigDlg.h"

class DisplaySettings;

class LineBreakConfigDlg : public ViewConfigDlg {
public:
    LineBreakConfigDlg() = default;
    const char* className() const override { return "LineBreakConfigDlg"; }
    ~LineBreakConfigDlg() override = default;

    // The width field serves the fixed width (mode 1), the code field the newline code (mode 2).
    void onModeChanged();

    // The newline code as the code field shows it: always as a number ("0x0A").
    static SString showNewlineCode(int code);
    // The code field's text as a newline code, a signed 8-bit value: "\n" and "\r" count as 10
    // and 13; a number (decimal, "0x" hexadecimal, "0b" binary, negative too) gives its lowest
    // byte; other text its first character's Windows-1252 byte; an empty text 0.
    static int readNewlineCode(const SString& text);

    SRadioGroup modeGroup;
    SEdit widthField;
    SStatic heading;
    SEdit codeField;

protected:
    // The heading "Zeilenumbruch" at x, y; the mode group with its three buttons in modeRect;
    // the width field at fieldX, widthY and the code field at fieldX, codeY, both disabled.
    void createLineControls(int x, int y, const SRect& modeRect, int fieldX, int widthY, int codeY,
                            const SString& widthTip);
    // Mode and code from the settings; the width field shows width.
    void showLineSettings(const DisplaySettings& settings, int width);
    // Mode and, in mode 2, the code into the settings; returns the width field read as a
    // number ("40" when empty), which the caller takes in mode 1.
    int readLineSettings(DisplaySettings& settings);
    void storeLineSettings(const char* section, const DisplaySettings& settings);
};
