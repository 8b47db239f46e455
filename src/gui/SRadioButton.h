// A radio button with an int and a text value; in a radio group its clicks are the group's.
#pragma once

#include "gui/SButtonCtrl.h"

class SRadioGroup;

class SRadioButton : public SButtonCtrl {
public:
    SRadioButton();
    const char* className() const override { return "SRadioButton"; }
    ~SRadioButton() override = default;
    int onReflectNotify(int code, NMHDR* header) override;

    void setCheck(int on);
    int getCheck();

    SString textValue;
    int intValue = 0;
    SRadioGroup* group = nullptr;
};
