// The text and number pages' scroll box and clear button, and their wider highlight field.
#include "testcentre/ScrollingPanel.h"

#include <algorithm>

#include "DATA_DISPLAY/Display.h"
#include "KIV_SYSTEM/SFileIni.h"

void ScrollingPanel::createMoreControls()
{
    scrollBox.createCtrl(this, "Scroll", -225, -25, 50, 20, ANCHOR_RIGHT | ANCHOR_BOTTOM);
    widenScrollBox();
    scrollBox.addToolTip("Scrollt die sichtbare Ausgabe ans Ende", "", 0, 0, 1);
    addHandler(scrollBox.getId(), 0, static_cast<void (ViewPanel::*)()>(&ScrollingPanel::onScroll));
    clearButton.createCtrl(this, "CLS", -170, -25, 45, 20, ANCHOR_RIGHT | ANCHOR_BOTTOM);
    clearButton.addToolTip("löscht den angezeigten Text", "", 0, 0, 1);
    addHandler(clearButton.getId(), 0, static_cast<void (ViewPanel::*)()>(&ScrollingPanel::onClear));
}

// Here the check mark and "Scroll" need more than the 50 pixels they had: the box grows to the
// left, keeping its gap to "CLS", and the highlight field ends as far before it as before.
void ScrollingPanel::widenScrollBox()
{
    SIZE ideal{};
    scrollBox.sendMessage(BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal));
    SRect box = scrollBox.getWindowRect(0);
    widened = std::max(0, static_cast<int>(ideal.cx) - box.width);
    box.x -= widened;
    box.width += widened;
    scrollBox.setWindowRect(box, 1);
    // Its distance to the right edge is kept from this place on.
    scrollBox.anchor.referenceRect = box;
}

void ScrollingPanel::layout(int width, int height)
{
    ViewPanel::layout(width, height);
    SRect edit = highlightEdit.getWindowRect(0);
    highlightEdit.setWindowRect(edit.x, edit.y, width - 315 - widened, edit.height, 1);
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
