// The number page: its highlight tip, its settings under "DisplayDigit" and its settings dialog.
#include "testcentre/DigitPanel.h"

#include "KIV_SYSTEM/SFileIni.h"
#include "testcentre/DigitConfigDlg.h"

const char* DigitPanel::highlightTip() const
{
    return "Geben Sie hier hervorzuhebende Werte an.\nMehrere Werte werden durch Leerzeichen getrennt.\nGültige "
           "Werte liegen im Bereich von 0 bis 255 bzw. 0x00 bis 0xFF";
}

void DigitPanel::readSettings(SFileIni& configuration)
{
    DisplaySettings& settings = digits.settings;
    settings.newlineMode = configuration.getValue("DisplayDigit", "newlineMode", 0);
    settings.maxLineSize = configuration.getValue("DisplayDigit", "maxLineSize", 0);
    settings.newlineChar = configuration.getValue("DisplayDigit", "newlineChar", 10);
    settings.hexFormat = configuration.getValue("DisplayDigit", "hexFormat", 1);
}

void DigitPanel::runSettingsDialog()
{
    DigitConfigDlg dialog;
    dialog.view = &digits;
    dialog.title = "Einstellungen der Zahlenanzeige";
    dialog.create(this);
    dialog.showModal(0);
}
