// The text page: its highlight tip, its settings under "DisplayText" and its settings dialog.
#include "testcentre/TextPanel.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileIni.h"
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
    DisplaySettings& settings = text.settings;
    settings.newlineMode = configuration.getValue("DisplayText", "newlineMode", 0);
    settings.maxLineSize = configuration.getValue("DisplayText", "maxLineSize", 0);
    settings.newlineChar = configuration.getValue("DisplayText", "newlineChar", 10);
}

void TextPanel::runSettingsDialog()
{
    TextConfigDlg dialog;
    dialog.view = &text;
    dialog.title = "Einstellungen der Textanzeige";
    dialog.create(this);
    dialog.showModal(0);
}

void TextPanel::layout(int width, int height)
{
    debug.print("[[]MEMBER] cr=" + getClientRect().toString(","));
    ScrollingPanel::layout(width, height);
}
