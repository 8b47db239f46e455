// The text page: its highlight tip, its settings under "DisplayText" and its settings dialog.
#include "testcentre/TextPanel.h"

#include "KIV_SYSTEM/SDebug.h"
#include "testcentre/TextConfigDlg.h"

void TextPanel::onInitWindow()
{
    debug.print("TextPanel::onInitWindow(..)");
    ScrollingPanel::onInitWindow();
    const SSize client = getClientSize();
    layout(client.width, client.height);
}

const char* TextPanel::highlightTip() const
{
    return "Geben Sie hier eine hervorzuhebende Zeichenfolge an.";
}

void TextPanel::readSettings(SFileIni& configuration)
{
    readLineSettings(configuration, "DisplayText");
}

void TextPanel::runSettingsDialog()
{
    runDialog<TextConfigDlg>(text, "Einstellungen der Textanzeige");
}

void TextPanel::layout(int width, int height)
{
    debug.print("[[]MEMBER] cr=" + getClientRect().toString(","));
    ScrollingPanel::layout(width, height);
}
