// The time-plot page: small font and 256 values, its anchored highlight field, its settings under "DisplayOszi".
#include "testcentre/OsziPanel.h"

#include "KIV_SYSTEM/SFileIni.h"
#include "testcentre/OsziConfigDlg.h"

void OsziPanel::prepareView()
{
    plot.settings.fontSize = 8;
    plot.valueLimit = 256;
}

void OsziPanel::createHighlightEdit()
{
    highlightEdit.createCtrl(this, "", 85, -25, -125, 20, ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_BOTTOM);
}

const char* OsziPanel::highlightTip() const
{
    return "Geben Sie hier hervorzuhebende Werte an.\nSie können mehrere Werte mit Leerzeichen getrennt angeben.\n"
           "Alternativ sind auch Grenzen in der Form '>120' möglich. In diesem Fall ist jedoch nur ein einzelner "
           "Eintrag erlaubt.";
}

void OsziPanel::readSettings(SFileIni& configuration)
{
    plot.settings.paintLines = configuration.getValue("DisplayOszi", "paintLines", 0);
}

void OsziPanel::runSettingsDialog()
{
    runDialog<OsziConfigDlg>(plot, "Einstellungen des Oszillators");
}
