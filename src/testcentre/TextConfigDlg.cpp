// The text view's settings dialog: line-break mode, width in characters and newline code, stored under "DisplayText".
#include "testcentre/TextConfigDlg.h"

#include "DATA_DISPLAY/DisplayText.h"

void TextConfigDlg::onInitWindow()
{
    createButtons();
    createLineControls(20, 20, SRect(20, 30, 140, 110, 0), 170, 80, 110,
                       "Geben Sie hier die Anzahl der Zeichen in einer Zeile an.");
}

void TextConfigDlg::onShow()
{
    showLineSettings(view->settings, view->settings.maxLineSize);
}

int TextConfigDlg::onOk()
{
    DisplaySettings& settings = view->settings;
    const int width = readLineSettings(settings);
    if (settings.newlineMode == 1)
        settings.maxLineSize = width;
    storeLineSettings("DisplayText", settings);
    view->invalidate();
    return 1;
}
