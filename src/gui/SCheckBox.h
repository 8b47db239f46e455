// A check box with a text per state that switches dependent controls on and off.
#pragma once

#include "KIV_UTIL/SNumList.h"
#include "KIV_UTIL/SPointerList.h"
#include "gui/SButtonCtrl.h"

// How a dependent control follows the box.
constexpr int DEPENDENT_ENABLED_WHEN_CHECKED = 0;
constexpr int DEPENDENT_ENABLED_WHEN_UNCHECKED = 1;

class SCheckBox : public SButtonCtrl {
public:
    SCheckBox();
    void setWindowText(const SString& text) override;
    const char* className() const override { return "SCheckBox"; }
    ~SCheckBox() override = default;
    void onCreateCtrl() override;
    void onClick() override;

    // 0 unchecked, 1 checked, anything else indeterminate.
    void setCheck(int state);
    int getCheck();
    void setValueTexts(const SString& checkedText, const SString& uncheckedText);
    SString getValueText();
    void addDependentCtrl(SWindow* control, int mode);

    SString uncheckedValue = "nein";
    SString checkedValue = "ja";
    SPointerList dependents;  // SWindow, not owned
    SNumList dependentModes;

private:
    void applyDependents();
};
