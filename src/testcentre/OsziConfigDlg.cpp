// The time plot's settings dialog: points or lines, stored under "DisplayOszi".
#include "testcentre/OsziConfigDlg.h"

#include "DATA_DISPLAY/DisplayOszi.h"

void OsziConfigDlg::onInitWindow()
{
    createButtons();
    createHeading(heading, "Darstellung als", 20, 20);
    createGroup(styleGroup, SRect(20, 30, 140, 110, 0), {{"Punkte", 0}, {"Linien", 1}},
                "Legen Sie Fest, ob die Darstellung der Werte als einzelne Punkte oder verbundene Linien erfolgen "
                "soll.",
                0);
}

void OsziConfigDlg::onShow()
{
    styleGroup.setValue(view->settings.paintLines != 0 ? 1 : 0);
}

int OsziConfigDlg::onOk()
{
    view->settings.paintLines = styleGroup.getValue();
    store("DisplayOszi", "paintLines", view->settings.paintLines);
    view->invalidate();
    return 1;
}
