// A data view's appearance and line settings.
#pragma once

#include "KIV_UTIL/SString.h"
#include "platform/Gdi.h"

class DisplaySettings {
public:
    DisplaySettings() = default;
    DisplaySettings(const DisplaySettings&) = default;
    DisplaySettings& operator=(const DisplaySettings&) = default;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "DisplaySettings"; }
    virtual ~DisplaySettings() = default;

    // The byte (0..255) is the newline code. The code is stored as a signed 8-bit value (200 as
    // -56) or, edited by hand, unsigned: its low byte counts either way.
    int isNewlineCode(int byte) const { return (byte & 0xFF) == (newlineChar & 0xFF); }

    SString highlightText;
    int textColor = 0;
    int textBackground = -1;  // transparent
    int markedTextColor = static_cast<int>(RGB(255, 255, 255));
    int markedBackground = static_cast<int>(RGB(0, 0, 128));
    SString fontName = "Courier New";
    int fontSize = 12;
    int fontChanged = 1;  // the font is still to be applied to the device
    int newlineMode = 0;  // 0 at the window edge, 1 after maxLineSize characters, 2 at newlineChar
    int maxLineSize = 0;
    int newlineChar = 13;
    int hexFormat = 1;  // number view: "%02X " or "%03d "
    int paintLines = 0; // time plot: values joined by lines, or each a small block
};
