// The print preview dialog.
#include "gui/SPrintPreviewDlg.h"

#include "gui/SPrintDok.h"

// Puts the preview view into a modal dialog and drives it from tool buttons and keys that share
// the same methods. preview hands the document over and runs the dialog, while onInitWindow fills
// the tool bar and then places the view below it. Turning pages ends in showPage and zooming in
// zoomTo; both repaint the view and refresh the two labels that show its state. showPage takes the
// page number as it is, so its callers keep it within the document.
SPrintPreviewDlg::SPrintPreviewDlg()
{
    designedRect.set(designedRect.x, designedRect.y, 800, 580, 0);
    showBadge = 0;
}

SPrintPreviewDlg::~SPrintPreviewDlg() = default;

int SPrintPreviewDlg::addToolButton(const SString& text, const SString& bitmap, const SString& toolTip,
                                    void (SWindow::*member)(), int buttonStyle, int id)
{
    int buttonId = toolbar.addButton(text, bitmap, id, buttonStyle, 0);
    // A negative id means there is no button, so neither a tool tip nor a command is registered
    // for it.
    if (buttonId < 0)
        return buttonId;
    if (!toolTip.isEmpty())
        toolbar.setToolTip(buttonId, toolTip);
    // Links the button's WM_COMMAND to the member. The page display passes null and so does
    // nothing when clicked.
    if (member)
        messageMap.add(new SMessageMapEntry{WM_COMMAND, buttonId, 0, this, member});
    return buttonId;
}

void SPrintPreviewDlg::onInitWindow()
{
    SDialog::onInitWindow();
    createToolbar(1);
    // The keys named in the tool tips are handled in onKeyDown; a change to one needs the same
    // change in the other.
    addToolButton("Drucken", "print.bmp", "Den Druck starten. (Strg+P)", action(&SPrintPreviewDlg::print));
    toolbar.addSeparator();
    addToolButton("ganze Seite", "pg_full.bmp", "Ganze Seite anzeigen. (Taste G)",
                  action(&SPrintPreviewDlg::zoomWholePage));
    addToolButton("ganze Breite", "pg_width.bmp", "Die ganzen Breite der Seite der anzeigen. (Taste B)",
                  action(&SPrintPreviewDlg::zoomPageWidth));
    addToolButton("", "pg_minus.bmp", "Die Seite kleiner anzeigen. (Taste Minus)", action(&SPrintPreviewDlg::zoomOut));
    // This id and that of the page display are kept because their texts are rewritten while the
    // dialog runs.
    zoomButton = addToolButton("100%", "pg_100.bmp", "Die Seite in realer Größe anzeigen. (Leertaste)",
                               action(&SPrintPreviewDlg::zoomRealSize));
    addToolButton("", "pg_plus.bmp", "Die Seite größer anzeigen. (Taste Plus)", action(&SPrintPreviewDlg::zoomIn));
    toolbar.addSeparator();
    addToolButton("", "first.bmp", "Zur ersten Seite wechseln. (Pos1)", action(&SPrintPreviewDlg::firstPage));
    addToolButton("", "prev.bmp", "Zur vorherigen Seite wechseln. (Bild auf)", action(&SPrintPreviewDlg::prevPage));
    pageButton = addToolButton("1 von 1", "pages.bmp", "", nullptr);
    addToolButton("", "next.bmp", "Zur nächsten Seite wechseln. (Bild ab)", action(&SPrintPreviewDlg::nextPage));
    addToolButton("", "last.bmp", "Zur letzten Seite wechseln. (Ende)", action(&SPrintPreviewDlg::lastPage));
    onAddToolButtons();
    toolbar.addSeparator();
    // Id 2 is the dialog's Cancel: it ends the dialog with 2 before the entry closes it.
    addToolButton("Beenden", "exit.bmp", "Druckvorschau schließen. (ESC)", action(&SPrintPreviewDlg::closeByButton),
                  BTNS_AUTOSIZE | BTNS_SHOWTEXT, 2);
    // The view starts just under the bar: a bar at 0 with a height of 40 puts it at 41.
    SRect bar = coolbar.getWindowRect(0);
    view.createCtrl(this, "", 1, bar.y + bar.height + 1, -1, -1, 1);
    updatePageInfo();
}

void SPrintPreviewDlg::closeByButton()
{
    close();
}

void SPrintPreviewDlg::onSize(int type, int width, int height)
{
    SDialog::onSize(type, width, height);
    // When the zoom is fitted to the page or its width, a new size changes the factor, so the
    // label is read again after the base class has run.
    toolbar.setButtonText(zoomButton, zoomText());
}

void SPrintPreviewDlg::preview(SPrintDok* document)
{
    view.document = document;
    // The view may have started while the dialog was created.
    if (view.isCreated() && !view.initPending) {
        // A running view has already done its start without this document, so the start is
        // repeated from page 1. A view not yet started does this in its own onInitWindow.
        view.page = 1;
        view.startDocument();
        updatePageInfo();
    }
    showModal(0);
}

void SPrintPreviewDlg::print()
{
    setWaitCursor(1);
    if (view.document)
        view.document->print(this);
    setWaitCursor(0);
}

void SPrintPreviewDlg::showPage(int page)
{
    view.page = page;
    view.invalidate();
    updatePageInfo();
}

void SPrintPreviewDlg::firstPage() { showPage(1); }
// Stays on page 1 when there is no earlier one.
void SPrintPreviewDlg::prevPage() { showPage(view.page - 1 < 1 ? 1 : view.page - 1); }

void SPrintPreviewDlg::nextPage()
{
    // Without a document the count is 1, which keeps the view on page 1.
    int count = view.document ? view.document->getPageCount() : 1;
    showPage(view.page + 1 > count ? count : view.page + 1);
}

void SPrintPreviewDlg::lastPage() { showPage(view.document ? view.document->getPageCount() : 1); }

SString SPrintPreviewDlg::zoomText() const
{
    // The fraction is cut off, not rounded: a fitted zoom of 0.456 reads 45%.
    return SString::fromInt(static_cast<int>(view.zoom * 100), 1, 10) + "%";
}

void SPrintPreviewDlg::updatePageInfo()
{
    toolbar.setButtonText(zoomButton, zoomText());
    int count = view.document ? view.document->getPageCount() : 1;
    toolbar.setButtonText(pageButton, SString::fromInt(view.page) + " von " + SString::fromInt(count));
}

void SPrintPreviewDlg::zoomTo(float mode)
{
    // Has to come before updatePageInfo: for the modes 0 and -1 the real factor is known only once
    // setZoom has stored it in view.zoom.
    view.setZoom(mode);
    view.invalidate();
    updatePageInfo();
}

void SPrintPreviewDlg::zoomIn()
{
    // Works in whole percent, rounded so that a float just under a step does not count as the step
    // below. The next step up is 1 below 10, 10 below 200 and 50 from there on: 47 goes to 50, 50
    // to 60 and 230 to 250.
    int c = static_cast<int>(view.zoom * 100 + 0.5f);
    if (c < 10)
        c = c + 1;
    else if (c < 200)
        c = c / 10 * 10 + 10;
    else
        c = c / 50 * 50 + 50;
    zoomTo(static_cast<float>(c) / 100);
}

void SPrintPreviewDlg::zoomOut()
{
    // The limits 10 and 200 belong to the finer steps here, so the way down mirrors the way up:
    // 250 goes to 200, 200 to 190 and 10 to 9. At 1 percent it stops, which keeps the factor from
    // reaching 0, the mode for the whole page.
    int c = static_cast<int>(view.zoom * 100 + 0.5f);
    if (c <= 1)
        c = 1;
    else if (c <= 10)
        c = c - 1;
    else if (c <= 200)
        c = c / 10 * 10 - 10;
    else
        c = c / 50 * 50 - 50;
    zoomTo(static_cast<float>(c) / 100);
}

void SPrintPreviewDlg::zoomFixed(float mode)
{
    // Scrolls back before the zoom changes, so the page is shown from its corner whatever part was
    // in view.
    view.scroll.setPosHor(0, 1);
    view.scroll.setPosVer(0, 1);
    zoomTo(mode);
}

void SPrintPreviewDlg::zoomRealSize() { zoomFixed(1.0f); }
void SPrintPreviewDlg::zoomPageWidth() { zoomFixed(-1.0f); }
void SPrintPreviewDlg::zoomWholePage() { zoomFixed(0); }

int SPrintPreviewDlg::onKeyDown(int character, int scanCode, int virtualKey, int firstPress)
{
    bool control = GetKeyState(VK_CONTROL) < 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    // Most keys count only without Ctrl and Shift. Plus and minus are also matched by character,
    // without this test, since a keyboard layout may need Shift to type them.
    bool plain = !control && !shift;
    if (character == 27 && plain)
        endDialog(2);
    else if (virtualKey == 'P' && control && !shift)
        print();
    else if (virtualKey == VK_SPACE && plain)
        zoomRealSize();
    else if (virtualKey == 'G' && plain)
        zoomWholePage();
    else if (virtualKey == 'B' && plain)
        zoomPageWidth();
    else if (character == '-' || (virtualKey == VK_SUBTRACT && plain))
        zoomOut();
    else if (character == '+' || (virtualKey == VK_ADD && plain))
        zoomIn();
    else if (virtualKey == VK_PRIOR && plain)
        prevPage();
    else if (virtualKey == VK_NEXT && plain)
        nextPage();
    else if (virtualKey == VK_HOME && plain)
        firstPage();
    else if (virtualKey == VK_END && plain)
        lastPage();
    else if ((virtualKey == VK_LEFT || virtualKey == VK_RIGHT) && plain)
        view.scroll.onHScroll(virtualKey == VK_LEFT ? SB_LINELEFT : SB_LINERIGHT);
    else if ((virtualKey == VK_UP || virtualKey == VK_DOWN) && plain)
        view.scroll.onVScroll(virtualKey == VK_UP ? SB_LINEUP : SB_LINEDOWN);
    else
        return SDialog::onKeyDown(character, scanCode, virtualKey, firstPress) ? 1 : 0;
    // 1 reports the key as handled. Keys that match no case go to the base class, whose answer is
    // reduced to 1 or 0.
    return 1;
}
