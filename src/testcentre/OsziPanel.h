// The "Oszi" page of the test window: the received bytes as a time plot of the newest 256 values.
#pragma once

#include "DATA_DISPLAY/DisplayOszi.h"
#include "testcentre/ViewPanel.h"

class OsziPanel : public ViewPanel {
public:
    OsziPanel() : ViewPanel(plot) {}
    const char* className() const override { return "OsziPanel"; }
    ~OsziPanel() override = default;

    DisplayOszi plot;

protected:
    void prepareView() override;
    // Anchored so that its right end keeps 125 pixels from the page's right edge.
    void createHighlightEdit() override;
    const char* highlightTip() const override;
    void readSettings(SFileIni& configuration) override;
    void runSettingsDialog() override;
};
