// A self-painted progress bar showing the share of its range as a bar and a percentage.
#pragma once

#include "gui/SControlPositioned.h"

class SProgressCtrl : public SControlPositioned {
public:
    SProgressCtrl();
    const char* className() const override { return "SProgressCtrl"; }
    ~SProgressCtrl() override = default;
    void onPaint(SDevice* paintDevice) override;

    // The maximum is at least min + 1.
    void setRange(int min, int max);
    void setPos(int pos);
    int getPos() const { return position; }

    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int percent = 0;
};
