// Check boxes: states, value texts and the controls that follow the state.
#include "gui/SCheckBox.h"

#include "gui/SStatic.h"

// Keeps a check box and the controls that depend on it in step. The state itself lives in the
// system control and is read by message whenever it is needed. The dependents are switched at
// creation, on a click and when a control is added.
SCheckBox::SCheckBox()
{
    style |= BS_AUTOCHECKBOX;
    device.setTextColor(-2, -1);
}

void SCheckBox::setWindowText(const SString& text)
{
    wipeUnderTransparentControl(this);
    SWindow::setWindowText(text);
}

void SCheckBox::onCreateCtrl()
{
    applyDependents();
    SButtonCtrl::onCreateCtrl();
}

void SCheckBox::onClick()
{
    applyDependents();
}

void SCheckBox::setCheck(int state)
{
    WPARAM value = state == 0 ? BST_UNCHECKED : state == 1 ? BST_CHECKED : BST_INDETERMINATE;
    sendMessage(BM_SETCHECK, value, 0);
}

int SCheckBox::getCheck()
{
    LRESULT state = sendMessage(BM_GETCHECK, 0, 0);
    return state == BST_UNCHECKED ? 0 : state == BST_CHECKED ? 1 : 2;
}

void SCheckBox::setValueTexts(const SString& checkedText, const SString& uncheckedText)
{
    checkedValue = checkedText;
    uncheckedValue = uncheckedText;
}

SString SCheckBox::getValueText()
{
    // Indeterminate counts as checked here, since getCheck returns 2.
    return getCheck() != 0 ? checkedValue : uncheckedValue;
}

void SCheckBox::addDependentCtrl(SWindow* control, int mode)
{
    // The two lists run in parallel: a control and its mode share one index.
    dependents.add(control);
    dependentModes.add(mode);
    applyDependents();
}

void SCheckBox::applyDependents()
{
    int state = getCheck();
    for (int i = 0; i < dependents.getCount(); ++i) {
        auto* control = static_cast<SWindow*>(dependents.getAt(i));
        int mode = dependentModes.getAt(i);
        // An indeterminate box leaves its dependents as they are, and so does an unknown mode.
        if (state == 2 || (mode != DEPENDENT_ENABLED_WHEN_CHECKED && mode != DEPENDENT_ENABLED_WHEN_UNCHECKED))
            continue;
        bool checked = state == 1;
        // Unchecked with DEPENDENT_ENABLED_WHEN_UNCHECKED compares false with false, so the
        // control is enabled.
        if (checked == (mode == DEPENDENT_ENABLED_WHEN_CHECKED))
            control->enable(1);
        else
            control->disable(1);
    }
}
