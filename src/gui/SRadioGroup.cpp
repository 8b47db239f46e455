// Radio groups: buttons made as the group's siblings above its frame, and the group's value.
#include "gui/SRadioGroup.h"

#include "gui/SRadioButton.h"

// Builds a column of radio buttons and treats them as one control with an int or text value. The
// value is not stored: the getters ask the buttons for their check state, and the setters check
// the matching button and clear the others. The group deletes its buttons, and shows and hides
// them with itself.
SRadioGroup::SRadioGroup()
{
    designedRect.width = 150;
    designedRect.height = 200;
}

SRadioGroup::~SRadioGroup()
{
    removeAllButtons();
}

int SRadioGroup::addButton(const SString& caption, int value, const SString& textValue)
{
    auto* button = new SRadioButton;
    buttons.add(button);
    // WS_GROUP on the first button alone makes Windows treat those after it as one set, in which
    // checking one clears the others.
    if (buttons.getCount() == 1)
        button->style |= WS_GROUP;
    // Both zero means that no place was set yet. The buttons are the parent's children, so the
    // frame's own offset is added: a frame at 20, 30 puts the first button at 30, 50 and the next
    // at 30, 70.
    if (nextX == 0 && nextY == 0) {
        nextX = designedRect.x + 10;
        nextY = designedRect.y + buttonHeight;
    }
    button->textValue = textValue;
    button->intValue = value;
    button->group = this;
    int buttonId = button->createCtrl(parent, caption, nextX, nextY, buttonWidth, buttonHeight, anchor.flags);
    // The frame lies behind the buttons, so that they stay clickable over it.
    if (buttonId != 0)
        SetWindowPos(handle, button->handle, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    nextY += buttonHeight;
    return buttonId;
}

int SRadioGroup::getValue()
{
    // 0 is returned both for a checked button of value 0 and when none is checked.
    int value = 0;
    for (int i = 0; i < buttons.getCount(); ++i) {
        if (buttonAt(i)->getCheck())
            value = buttonAt(i)->intValue;
    }
    return value;
}

SString SRadioGroup::getValueText()
{
    SString value;
    for (int i = 0; i < buttons.getCount(); ++i) {
        if (buttonAt(i)->getCheck())
            value = buttonAt(i)->textValue;
    }
    return value;
}

int SRadioGroup::setValue(int value)
{
    int matched = 0;
    for (int i = 0; i < buttons.getCount(); ++i) {
        bool match = buttonAt(i)->intValue == value;
        buttonAt(i)->setCheck(match);
        // The loop runs to the end, because the buttons that do not match must be cleared. Without
        // a match the whole group ends up unchecked and the result is 0.
        matched |= match;
    }
    return matched;
}

int SRadioGroup::setValueText(const SString& text)
{
    int matched = 0;
    for (int i = 0; i < buttons.getCount(); ++i) {
        bool match = buttonAt(i)->textValue == text;
        buttonAt(i)->setCheck(match);
        matched |= match;
    }
    return matched;
}

SRadioButton* SRadioGroup::findButton(int value)
{
    // Of several buttons with the same value the first one added is found.
    for (int i = 0; i < buttons.getCount(); ++i) {
        if (buttonAt(i)->intValue == value)
            return buttonAt(i);
    }
    return nullptr;
}

SRadioButton* SRadioGroup::findButton(const SString& textValue)
{
    for (int i = 0; i < buttons.getCount(); ++i) {
        if (buttonAt(i)->textValue == textValue)
            return buttonAt(i);
    }
    return nullptr;
}

SRadioButton* SRadioGroup::getButton(int index)
{
    return static_cast<SRadioButton*>(buttons.getAt(index));
}

void SRadioGroup::removeAllButtons()
{
    for (int i = 0; i < buttons.getCount(); ++i)
        delete buttonAt(i);
    // The list still holds the deleted pointers until it is emptied here.
    buttons.removeAll();
}

void SRadioGroup::onShow()
{
    // Being siblings of the frame, the buttons do not follow its visibility by themselves.
    for (int i = 0; i < buttons.getCount(); ++i)
        buttonAt(i)->show(SW_RESTORE);
}

void SRadioGroup::onHide()
{
    for (int i = 0; i < buttons.getCount(); ++i)
        buttonAt(i)->hide();
}
