// The editor's print preview: check buttons and keys for colour or black and white and for line numbers.
#include "KIV_COLOREDIT/ScePrintPreviewDlg.h"

#include "KIV_COLOREDIT/ScePrintDok.h"

ScePrintDok* ScePrintPreviewDlg::source() const
{
    return dynamic_cast<ScePrintDok*>(view.document);
}

int ScePrintPreviewDlg::pressed(int id)
{
    int state = toolbar.getButtonState(id);
    return state >= 0 && (state & TBSTATE_CHECKED);
}

void ScePrintPreviewDlg::onAddToolButtons()
{
    toolbar.addSeparator();
    // Checking a button sends its command: both handlers run once here.
    colourButtonId = addToolButton("farbig", "color.bmp", "Zwischen farbig und schwarz/weis umschalten. (Taste F)",
                                   action(&ScePrintPreviewDlg::onToggleColour), BTNS_CHECK);
    toolbar.checkButton(colourButtonId, 1);
    numbersButtonId = addToolButton("Zeilennummern", "numbers.bmp",
                                    "Den Druck der Zeilennummern ein-/ausschalten. (Taste Z)",
                                    action(&ScePrintPreviewDlg::onToggleLineNumbers), BTNS_CHECK);
    toolbar.checkButton(numbersButtonId, 1);
}

void ScePrintPreviewDlg::updatePageInfo()
{
    SPrintPreviewDlg::updatePageInfo();
    if (ScePrintDok* page = source()) {
        page->blackAndWhite = pressed(colourButtonId) ? 0 : 1;
        page->lineNumbers = pressed(numbersButtonId) ? 2 : 0;
    }
}

void ScePrintPreviewDlg::repaintView()
{
    // The buttons are checked, and their handlers run, before the view exists.
    if (view.handle)
        view.invalidate();
}

void ScePrintPreviewDlg::onToggleColour()
{
    repaintView();
    updatePageInfo();
}

void ScePrintPreviewDlg::onToggleLineNumbers()
{
    updatePageInfo();
    // The gutter changes the characters per line, not the lines per page.
    if (ScePrintDok* page = source())
        page->updatePageCount();
    repaintView();
}

int ScePrintPreviewDlg::onKeyDown(int character, int scanCode, int virtualKey, int firstPress)
{
    bool plain = GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0;
    if (virtualKey == 'F' && plain)
        toolbar.checkButton(colourButtonId, -1);
    else if (virtualKey == 'Z' && plain)
        toolbar.checkButton(numbersButtonId, -1);
    else
        return SPrintPreviewDlg::onKeyDown(character, scanCode, virtualKey, firstPress);
    return 1;
}
