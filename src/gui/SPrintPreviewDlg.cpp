// The print preview dialog.
#include "gui/SPrintPreviewDlg.h"

#include "gui/SApplication.h"
#include "gui/SPrintDok.h"

namespace {

constexpr int barTop = 2;
constexpr int barHeight = 28;

template <typename T>
void (SWindow::*action(void (T::*member)()))()
{
    return static_cast<void (SWindow::*)()>(member);
}

}  // namespace

SPrintPreviewDlg::SPrintPreviewDlg()
{
    designedRect.set(designedRect.x, designedRect.y, 800, 580, 0);
    showBadge = 0;
}

SPrintPreviewDlg::~SPrintPreviewDlg() = default;

int SPrintPreviewDlg::addToolButton(const SString& text, const SString& toolTip, void (SWindow::*member)(), int id)
{
    auto button = std::make_unique<SButton>();
    if (id)
        button->setId(id);
    int width = text.getLength() * 8 + 20;
    button->createCtrl(this, text, nextButtonX, barTop, width, barHeight, 1);
    nextButtonX += width + 2;
    if (!toolTip.isEmpty())
        button->addToolTip(toolTip, "", 0, 0, 0);
    int buttonId = button->getId();
    if (member)
        messageMap.add(new SMessageMapEntry{WM_COMMAND, buttonId, 0, this, member});
    buttons.push_back(std::move(button));
    return buttonId;
}

SButton* SPrintPreviewDlg::buttonOf(int id)
{
    for (auto& button : buttons)
        if (button->getId() == id)
            return button.get();
    return nullptr;
}

void SPrintPreviewDlg::onInitWindow()
{
    SDialog::onInitWindow();
    // Without bitmaps the picture-only buttons show a sign.
    addToolButton("Drucken", "Den Druck starten. (Strg+P)", action(&SPrintPreviewDlg::print));
    addSeparator();
    addToolButton("ganze Seite", "Ganze Seite anzeigen. (Taste G)", action(&SPrintPreviewDlg::zoomWholePage));
    addToolButton("ganze Breite", "Die ganzen Breite der Seite der anzeigen. (Taste B)",
                  action(&SPrintPreviewDlg::zoomPageWidth));
    addToolButton("-", "Die Seite kleiner anzeigen. (Taste Minus)", action(&SPrintPreviewDlg::zoomOut));
    zoomButton = addToolButton("100%", "Die Seite in realer Größe anzeigen. (Leertaste)",
                               action(&SPrintPreviewDlg::zoomRealSize));
    addToolButton("+", "Die Seite größer anzeigen. (Taste Plus)", action(&SPrintPreviewDlg::zoomIn));
    addSeparator();
    addToolButton("|<", "Zur ersten Seite wechseln. (Pos1)", action(&SPrintPreviewDlg::firstPage));
    addToolButton("<", "Zur vorherigen Seite wechseln. (Bild auf)", action(&SPrintPreviewDlg::prevPage));
    pageButton = addToolButton("1 von 1", "", nullptr);
    addToolButton(">", "Zur nächsten Seite wechseln. (Bild ab)", action(&SPrintPreviewDlg::nextPage));
    addToolButton(">|", "Zur letzten Seite wechseln. (Ende)", action(&SPrintPreviewDlg::lastPage));
    onAddToolButtons();
    addSeparator();
    // Id 2 is the dialog's Cancel: it ends the dialog with 2.
    addToolButton("Beenden", "Druckvorschau schließen. (ESC)", nullptr, 2);
    view.createCtrl(this, "", 1, barTop + barHeight + 1, -1, -1, 1);
    updatePageInfo();
}

void SPrintPreviewDlg::onSize(int type, int width, int height)
{
    SDialog::onSize(type, width, height);
    if (SButton* button = buttonOf(zoomButton))
        button->setWindowText(zoomText());
}

void SPrintPreviewDlg::preview(SPrintDok* document)
{
    view.document = document;
    // The view may have started while the dialog was created.
    if (view.isCreated() && !view.initPending) {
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
void SPrintPreviewDlg::prevPage() { showPage(view.page - 1 < 1 ? 1 : view.page - 1); }

void SPrintPreviewDlg::nextPage()
{
    int count = view.document ? view.document->getPageCount() : 1;
    showPage(view.page + 1 > count ? count : view.page + 1);
}

void SPrintPreviewDlg::lastPage() { showPage(view.document ? view.document->getPageCount() : 1); }

SString SPrintPreviewDlg::zoomText() const
{
    return SString::fromInt(static_cast<int>(view.zoom * 100), 1, 10) + "%";
}

void SPrintPreviewDlg::updatePageInfo()
{
    if (SButton* button = buttonOf(zoomButton))
        button->setWindowText(zoomText());
    int count = view.document ? view.document->getPageCount() : 1;
    if (SButton* button = buttonOf(pageButton))
        button->setWindowText(SString::fromInt(view.page) + " von " + SString::fromInt(count));
}

void SPrintPreviewDlg::zoomTo(float mode)
{
    view.setZoom(mode);
    view.invalidate();
    updatePageInfo();
}

void SPrintPreviewDlg::zoomIn()
{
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
    return 1;
}
