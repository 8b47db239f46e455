// The data view that shows the received bytes as hexadecimal or decimal numbers, with listed values marked.
#pragma once

#include <functional>

#include "DATA_DISPLAY/Display.h"

class SNumList;

class DisplayDigit : public Display {
public:
    DisplayDigit() = default;
    const char* className() const override { return "DisplayDigit"; }
    ~DisplayDigit() override = default;

    void updateHighlights() override;
    void onPaint(SDevice* paintDevice) override;
    // As the text view's layout, for numbers of 3 (hexadecimal) or 4 (decimal) characters.
    int layout(const std::function<void(int index, int line, int column)>& place);

    // The numbers of a highlight text: separated by blanks or ";", each decimal, "0x" hexadecimal
    // or "0b" binary; an empty piece between two separators is 0, one at the end is dropped.
    static void readNumbers(const SString& text, SNumList& numbers);
    // Marks every value that one of the numbers equals.
    static void markListed(ValueList& values, const SString& text);

    int scrollToEnd = 0;
};
