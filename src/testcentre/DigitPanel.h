// The "Zahl" page of the test window: the received bytes as numbers.
#pragma once

#include "DATA_DISPLAY/DisplayDigit.h"
#include "testcentre/ScrollingPanel.h"

class DigitPanel : public ScrollingPanel {
public:
    DigitPanel() : ScrollingPanel(digits) {}
    const char* className() const override { return "DigitPanel"; }
    ~DigitPanel() override = default;

    DisplayDigit digits;

protected:
    const char* highlightTip() const override;
    void readSettings(SFileIni& configuration) override;
    void runSettingsDialog() override;
};
