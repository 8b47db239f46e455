// The "Text" page of the test window: the received bytes as characters.
#pragma once

#include "DATA_DISPLAY/DisplayText.h"
#include "testcentre/ScrollingPanel.h"

class TextPanel : public ScrollingPanel {
public:
    TextPanel() : ScrollingPanel(text) {}
    const char* className() const override { return "TextPanel"; }
    ~TextPanel() override = default;
    void onInitWindow() override;

    DisplayText text;

protected:
    const char* highlightTip() const override;
    void readSettings(SFileIni& configuration) override;
    void runSettingsDialog() override;
    void layout(int width, int height) override;
};
