// A group box holding radio buttons in a column, with the int or text value of the checked one.
#pragma once

#include "KIV_UTIL/SPointerList.h"
#include "gui/SGroupBox.h"

class SRadioButton;

class SRadioGroup : public SGroupBox {
public:
    SRadioGroup();
    const char* className() const override { return "SRadioGroup"; }
    ~SRadioGroup() override;
    void onShow() override;
    void onHide() override;

    int addButton(const SString& caption, int value, const SString& textValue);
    int getValue();
    SString getValueText();
    int setValue(int value);
    int setValueText(const SString& text);
    SRadioButton* findButton(int value);
    SRadioButton* findButton(const SString& textValue);
    SRadioButton* getButton(int index);
    int getButtonCount() { return buttons.getCount(); }
    void removeAllButtons();

    int buttonWidth = 80;
    int buttonHeight = 20;
    SPointerList buttons;  // SRadioButton, owned
    int nextX = 0;
    int nextY = 0;

private:
    SRadioButton* buttonAt(int index) { return static_cast<SRadioButton*>(buttons.getAt(index)); }
};
