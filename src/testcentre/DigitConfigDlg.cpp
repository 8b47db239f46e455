// The number view's settings dialog: line-break mode, width in values, newline value and format, stored under "DisplayDigit".
#include "testcentre/DigitConfigDlg.h"

#include "DATA_DISPLAY/DisplayDigit.h"

namespace {

// Characters per value: "0A " or "010 ".
int characters(int hexFormat)
{
    return hexFormat == 1 ? 3 : 4;
}

}  // namespace

void DigitConfigDlg::onInitWindow()
{
    createButtons();
    createLineControls(10, 0, SRect(10, 10, 140, 80, 0), 160, 40, 60,
                       "Geben Sie die Anzahl der in einer Zeile darzustellenden Bytes an.");
    createHeading(formatHeading, "Darstellungstyp", 10, 100);
    createGroup(formatGroup, SRect(10, 110, 210, 70, 0), {{"HEX (hexadezimal)", 1}, {"DEC (dezimal)", 0}},
                "Wählen Sie aus, ob die einzelnen Werte Hexadezimal (00..FF) oder dezimal (000...255) angezeigt "
                "werden sollen.",
                200);
}

void DigitConfigDlg::onShow()
{
    const DisplaySettings& settings = view->settings;
    formatGroup.setValue(settings.hexFormat != 0 ? 1 : 0);
    showLineSettings(settings, settings.maxLineSize / characters(settings.hexFormat));
}

int DigitConfigDlg::onOk()
{
    DisplaySettings& settings = view->settings;
    settings.hexFormat = formatGroup.getValue();
    const int width = readLineSettings(settings);
    if (settings.newlineMode == 1)
        settings.maxLineSize = width * characters(settings.hexFormat);
    storeLineSettings("DisplayDigit", settings);
    store("DisplayDigit", "hexFormat", settings.hexFormat);
    view->invalidate();
    return 1;
}
