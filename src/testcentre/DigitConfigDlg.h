// The settings dialog of the number view: where its lines break and whether it shows hexadecimal or decimal numbers.
#pragma once

#include "testcentre/LineBreakConfigDlg.h"

class DisplayDigit;

class DigitConfigDlg : public LineBreakConfigDlg {
public:
    DigitConfigDlg() = default;
    const char* className() const override { return "DigitConfigDlg"; }
    ~DigitConfigDlg() override = default;
    void onInitWindow() override;
    void onShow() override;
    int onOk() override;

    DisplayDigit* view = nullptr;  // not owned; set before the window is created
    SStatic formatHeading;
    SRadioGroup formatGroup;
};
