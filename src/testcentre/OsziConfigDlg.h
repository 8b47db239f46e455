// The settings dialog of the time plot: values as single points or joined by lines.
#pragma once

#include "testcentre/ViewConfigDlg.h"

class DisplayOszi;

class OsziConfigDlg : public ViewConfigDlg {
public:
    OsziConfigDlg() = default;
    const char* className() const override { return "OsziConfigDlg"; }
    ~OsziConfigDlg() override = default;
    void onInitWindow() override;
    void onShow() override;
    int onOk() override;

    DisplayOszi* view = nullptr;  // not owned; set before the window is created
    SRadioGroup styleGroup;
    SStatic heading;
};
