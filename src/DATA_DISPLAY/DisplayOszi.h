// The data view that draws the received bytes as a time plot in the style of an oscilloscope.
#pragma once

#include "DATA_DISPLAY/Display.h"

class DisplayOszi : public Display {
public:
    DisplayOszi() = default;
    const char* className() const override { return "DisplayOszi"; }
    ~DisplayOszi() override = default;

    void onCreateCtrl() override;
    // ">n" marks the values above n, "<n" those below, else the listed values as the number view.
    void updateHighlights() override;
    void onPaint(SDevice* paintDevice) override;
    // The base's layout step; the plot never scrolls.
    void updateMetrics(SDevice& paintDevice);

    int step = 0;   // logical units per value
    int scale = 0;  // logical units per value step of 1
};
