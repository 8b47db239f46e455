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
    readLineSettings(configuration, "DisplayDigit");
    digits.settings.hexFormat = configuration.getValue("DisplayDigit", "hexFormat", 1);
}

void DigitPanel::runSettingsDialog()
{
    runDialog<DigitConfigDlg>(digits, "Einstellungen der Zahlenanzeige");
}
