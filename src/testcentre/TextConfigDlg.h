// The settings dialog of the text view: where its lines break.
#pragma once

#include "testcentre/LineBreakConfigDlg.h"

class DisplayText;

class TextConfigDlg : public LineBreakConfigDlg {
public:
    TextConfigDlg() = default;
    const char* className() const override { return "TextConfigDlg"; }
    ~TextConfigDlg() override = default;
    void onInitWindow() override;
    void onShow() override;
    int onOk() override;

    DisplayText* view = nullptr;  // not owned; set before the window is created
};
