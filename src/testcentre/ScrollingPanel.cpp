// The text and number pages' scroll box and clear button, and their wider highlight field.
#include "testcentre/ScrollingPanel.h"

#include "DATA_DISPLAY/Display.h"
#include "KIV_SYSTEM/SFileIni.h"

void ScrollingPanel::createMoreControls()
{
    scrollBox.createCtrl(this, "Scroll", -225, -25, 50, 20, ANCHOR_RIGHT | ANCHOR_BOTTOM);
    scrollBox.addToolTip("Scrollt die sichtbare Ausgabe ans Ende", "", 0, 0, 1);
    addHandler(scrollBox.getId(), 0, static_cast<void (ViewPanel::*)()>(&ScrollingPanel::onScroll));
    clearButton.createCtrl(this, "CLS", -170, -25, 45, 20, ANCHOR_RIGHT | ANCHOR_BOTTOM);
    clearButton.addToolTip("löscht den angezeigten Text", "", 0, 0, 1);
    addHandler(clearButton.getId(), 0, static_cast<void (ViewPanel::*)()>(&ScrollingPanel::onClear));
}

void ScrollingPanel::layout(int width, int height)
{
    ViewPanel::layout(width, height);
    SRect edit = highlightEdit.getWindowRect(0);
    highlightEdit.setWindowRect(edit.x, edit.y, width - 315, edit.height, 1);
}

// Checked, the view goes to its end at once, not only when the next bytes come.
void ScrollingPanel::onScroll()
{
    view.scrollToEnd = scrollBox.getCheck();
    if (view.scrollToEnd)
        view.invalidate();
}

void ScrollingPanel::onClear()
{
    view.clear();
}

void ScrollingPanel::readLineSettings(SFileIni& configuration, const char* section)
{
    DisplaySettings& settings = view.settings;
    settings.newlineMode = configuration.getValue(section, "newlineMode", 0);
    settings.maxLineSize = configuration.getValue(section, "maxLineSize", 0);
    settings.newlineChar = configuration.getValue(section, "newlineChar", 10);
}
