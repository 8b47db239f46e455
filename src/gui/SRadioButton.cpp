// Radio buttons: a notification of a grouped button goes to the parent as the group's.
#include "gui/SRadioButton.h"

#include "gui/SRadioGroup.h"

// Sets up a native auto radio button and reads and sets its check state by button messages. Once a
// group is assigned, the handled notifications carry the group's handle and id.
SRadioButton::SRadioButton()
{
    style |= BS_AUTORADIOBUTTON;
    device.setTextColor(-2, -1);
}

int SRadioButton::onReflectNotify(int code, NMHDR* header)
{
    bool buttonCode = code == 0 || code == 2 || code == 3 || code == 5 || code == 6;
    if (!buttonCode || !group || !parent)
        return 0;
    // The header is rewritten in place and its code field stays, so the parent can still tell the
    // events apart.
    header->hwndFrom = group->handle;
    header->idFrom = static_cast<UINT_PTR>(group->id);
    parent->sendMessage(WM_NOTIFY, static_cast<WPARAM>(group->id), reinterpret_cast<LPARAM>(header));
    return 0;
}

void SRadioButton::setCheck(int on)
{
    sendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

int SRadioButton::getCheck()
{
    return sendMessage(BM_GETCHECK, 0, 0) != 0 ? 1 : 0;
}
