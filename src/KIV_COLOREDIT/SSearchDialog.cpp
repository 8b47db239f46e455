// The modeless search and replace window of one editor.
#include "KIV_COLOREDIT/SSearchDialog.h"

#include "gui/SLabel.h"
#include "platform/Keys.h"

namespace {
enum ControlId { FIND_NEXT = 10, REPLACE = 11 };
}

SSearchDialog::SSearchDialog()
{
    designedRect = SRect(-1, -1, 350, 300, 0);
}

LRESULT SSearchDialog::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    // A key its controls left travels up to here and stops: the editor owns the window but is not
    // its parent, and must not type what was meant for the fields.
    if (window == nullptr && message == WM_KEYDOWN) {
        int virtualKey = static_cast<int>(wParam);
        return onKeyDown(static_cast<int>(platform::characterOfKey(virtualKey)), 0, virtualKey, 1) ? 0 : 1;
    }
    return SDialog::wndProc(window, message, wParam, lParam, handled, result);
}

void SSearchDialog::onPreCreateWindow()
{
    title = "Suchen und Ersetzen";
    style &= ~(WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    exStyle |= WS_EX_TOOLWINDOW;
    device.setBackgroundColor(backColour);
    SDialog::onPreCreateWindow();
}

void SSearchDialog::onInitWindow()
{
    SDialog::onInitWindow();
    createToolbar(0);
    searchPageButton = toolbar.addButton("Suchen", "", 0, BTNS_CHECKGROUP | BTNS_SHOWTEXT | BTNS_AUTOSIZE, 0);
    toolbar.setToolTip(searchPageButton, "Suchen von Texten mit und ohne reguläre Ausdrücke.");
    replacePageButton = toolbar.addButton("Ersetzen", "", 0, BTNS_CHECKGROUP | BTNS_SHOWTEXT | BTNS_AUTOSIZE, 0);
    toolbar.setToolTip(replacePageButton, "Suchen und Erstzen von Texten mit und ohne reguläre Ausdrücke.");
    toolbar.addSeparator();
    closeButton = toolbar.addButton("Schließen", "", 0, BTNS_SHOWTEXT | BTNS_AUTOSIZE, 0);
    toolbar.setButtonState(searchPageButton, TBSTATE_CHECKED | TBSTATE_ENABLED);

    // Below the tool bar and one under the other; the fields in white, as fields that take input.
    searchEdit.setBackgroundColor(RGB(255, 255, 255));
    searchEdit.createCtrl(this, "", 20, 52, 300, 22, 0);
    searchEdit.addLabel("Suchen nach:", 0, -20, -1, 20);
    searchEdit.addToolTip("Geben Sie hier den Text ein, nach dem gesucht werden soll.", "Suche nach", 1, 300, 1);
    caseBox.createCtrl(this, "Groß-/Kleinschreibung beachten", 20, 176, 300, 20, 0);
    caseBox.addToolTip("Wenn ausgewählt, wird bei der Suche zwischen Groß- und Kleinschreibung unterschieden.", "",
                       1, 300, 1);
    replaceEdit.setBackgroundColor(RGB(255, 255, 255));
    replaceEdit.createCtrl(this, "", 20, 222, 300, 22, 0);
    replaceEdit.addLabel("Ersetzen durch:", 0, -20, -1, 20);
    replaceEdit.addToolTip("Gegen Sie hier den Text ein, durch den der zu suchende Text ersetzt werden soll.",
                           "Ersetzen durch", 1, 300, 1);
    findNextButton.setId(FIND_NEXT);
    findNextButton.setDefault();
    findNextButton.createCtrl(this, "Weitersuchen", -100, -34, 90, 24, 0);
    findNextButton.addToolTip("Startet oder setzt die Suche fort.", "Weitersuchen", 1, 300, 1);
    replaceButton.setId(REPLACE);
    replaceButton.createCtrl(this, "Ersetzen", -200, -34, 90, 24, 0);
    replaceButton.addToolTip("Ersetzt die aktuelle Markierung", "Ersetzen", 1, 300, 1);
    // The buttons stand below the group's caption, which is written on the dialog's colour.
    directionGroup.device.setTextColor(-2, backColour);
    directionGroup.createCtrl(this, "Suchrichtung", 20, 84, 300, 86, 0);
    directionGroup.buttonWidth = 260;
    directionGroup.addButton("ab Cursor nach unten (F3)", 0, "");
    directionGroup.addButton("ab Cursor nach oben (Umsch+F3)", 1, "");
    directionGroup.addButton("gesamt von oben (Strg+Umsch+F3)", 2, "");
    directionGroup.addToolTip("Wählen Sie, wo die Suche beginnen soll, und in welche Richtung gesucht werden soll.",
                              "Suchrichtung", 1, 300, 1);
    directionGroup.setValue(0);
    switchPage();
}

bool SSearchDialog::pagePressed(int button)
{
    int state = toolbar.getButtonState(button);
    return state != -1 && (state & TBSTATE_CHECKED);
}

void SSearchDialog::switchPage()
{
    int show;
    if (pagePressed(searchPageButton))
        show = SW_HIDE;
    else if (pagePressed(replacePageButton))
        show = SW_SHOW;
    else
        return;
    replaceEdit.show(show);
    if (replaceEdit.label)
        replaceEdit.label->show(show);
    replaceButton.show(show);
}

void SSearchDialog::readValues()
{
    if (!handle)
        return;
    searchText = searchEdit.getWindowText();
    replaceText = replaceEdit.getWindowText();
    direction = directionGroup.getValue();
    caseSensitive = caseBox.getCheck();
    mode = pagePressed(searchPageButton) ? 's' : pagePressed(replacePageButton) ? 'r' : 0;
}

void SSearchDialog::request(char requestMode)
{
    readValues();
    mode = requestMode;
    if (target)
        SendMessage(target, KIVM_SEARCH_REQUEST, 0, reinterpret_cast<LPARAM>(this));
}

void SSearchDialog::onCommand(int id, HWND, int notifyCode)
{
    if (id == FIND_NEXT)
        request('s');
    else if (id == REPLACE)
        request('r');
    else if (id == searchPageButton || id == replacePageButton)
        switchPage();
    else if (id == closeButton)
        hideDialog();
    else if (notifyCode == EN_CHANGE)
        readValues();
}

int SSearchDialog::runCommand(int command)
{
    if (command != 1 && command != 2 && (command < 10 || command > 12))
        return 0;
    if (!isCreated() && owner && create(owner) && target)
        SendMessage(target, KIVM_SEARCH_DIALOG_MADE, 0, reinterpret_cast<LPARAM>(this));
    switch (command) {
    case 1:
    case 2:
        show(SW_RESTORE);
        SetActiveWindow(handle);
        toolbar.checkButton(command == 1 ? searchPageButton : replacePageButton, 1);
        caseBox.setCheck(caseSensitive);
        searchEdit.setSel(0, -1);
        searchEdit.setFocus();
        return 1;
    case 10:
    case 11:
    case 12:
        directionGroup.setValue(command == 10 ? 1 : command == 11 ? 0 : 2);
        request('s');
        return 1;
    default: return 0;
    }
}

int SSearchDialog::handleKey(int virtualKey)
{
    int ctrl = GetKeyState(VK_CONTROL) < 0;
    int shift = GetKeyState(VK_SHIFT) < 0;
    int command = 0;
    if (virtualKey == 'F' && ctrl && !shift)
        command = 1;
    else if (virtualKey == 'H' && ctrl && !shift)
        command = 2;
    else if (virtualKey == VK_F3 && !ctrl)
        command = shift ? 10 : 11;
    else if (virtualKey == VK_F3 && ctrl && shift)
        command = 12;
    return command ? runCommand(command) : 0;
}

int SSearchDialog::onKeyDown(int character, int scanCode, int virtualKey, int firstPress)
{
    if (virtualKey == VK_ESCAPE && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0) {
        hideDialog();
        return 1;
    }
    if (handleKey(virtualKey))
        return 1;
    return SDialog::onKeyDown(character, scanCode, virtualKey, firstPress);
}

int SSearchDialog::onClose()
{
    hideDialog();
    return 0;
}

void SSearchDialog::hideDialog()
{
    if (!handle)
        return;
    hide();
    if (getParent())
        getParent()->setFocus();
}
