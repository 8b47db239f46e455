// The time plot's settings dialog: points or lines, stored under "DisplayOszi".
#include "testcentre/OsziConfigDlg.h"

#include "DATA_DISPLAY/DisplayOszi.h"

void OsziConfigDlg::onInitWindow()
{
    createButtons();
    createHeading(heading, "Darstellung als", 20, 20);
    styleGroup.createCtrl(this, "", 20, 30, 140, 110, 1);
    styleGroup.addButton("Punkte", 0, "");
    styleGroup.addButton("Linien", 1, "");
    styleGroup.addToolTip("Legen Sie Fest, ob die Darstellung der Werte als einzelne Punkte oder verbundene Linien "
                          "erfolgen soll.",
                          "", 0, 0, 1);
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
