// The view settings dialogs' common window, buttons, headings and storage.
#include "testcentre/ViewConfigDlg.h"

#include "gui/SApplicationBasic.h"

void ViewConfigDlg::onPreCreateWindow()
{
    style |= WS_DLGFRAME;
    style &= ~WS_THICKFRAME;
    designedRect.set(-1, -1, 300, 250, 0);
    device.setBackgroundColor(0xFFBEB4);
    SDialog::onPreCreateWindow();
}

void ViewConfigDlg::createButtons()
{
    createCancelButton("Abbruch", -180, -30, 80, 20);
    createOkButton("OK", -90, -30, 80, 20);
}

void ViewConfigDlg::createHeading(SStatic& heading, const SString& text, int x, int y)
{
    heading.createCtrl(this, text, x, y, 100, 20, 1);
    heading.setWindowText(text);
}

void ViewConfigDlg::createGroup(SRadioGroup& group, const SRect& rect,
                                std::initializer_list<std::pair<const char*, int>> buttons, const char* tip,
                                int tipWidth)
{
    group.createCtrl(this, "", rect, 1);
    for (const auto& [caption, value] : buttons)
        group.addButton(caption, value, "");
    group.addToolTip(tip, "", 0, tipWidth, 1);
}

void ViewConfigDlg::store(const char* section, const char* key, int value)
{
    applicationBasic.openUserConfigFile();
    applicationBasic.userConfig.setValue(section, key, value);
}
