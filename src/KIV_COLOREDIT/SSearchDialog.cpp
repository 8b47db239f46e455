// The modeless search and replace window of one editor.
#include "KIV_COLOREDIT/SSearchDialog.h"

#include "gui/SLabel.h"
#include "platform/Keys.h"

namespace {
enum ControlId { FIND_NEXT = 10, REPLACE = 11, SEARCH_PAGE = 20, REPLACE_PAGE = 21, CLOSE = 22 };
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
    searchPageButton.setId(SEARCH_PAGE);
    searchPageButton.createCtrl(this, "Suchen", 5, 5, 80, 24, 0);
    searchPageButton.addToolTip("Suchen von Texten mit und ohne reguläre Ausdrücke.", "", 0, 300, 0);
    replacePageButton.setId(REPLACE_PAGE);
    replacePageButton.createCtrl(this, "Ersetzen", 90, 5, 80, 24, 0);
    replacePageButton.addToolTip("Suchen und Erstzen von Texten mit und ohne reguläre Ausdrücke.", "", 0, 300, 0);
    closeButton.setId(CLOSE);
    closeButton.createCtrl(this, "Schließen", 185, 5, 80, 24, 0);

    searchEdit.createCtrl(this, "", 20, 55, 300, CTRL_KEEP_SIZE, 0);
    searchEdit.addLabel("Suchen nach:", 0, -20, -1, 20);
    searchEdit.addToolTip("Geben Sie hier den Text ein, nach dem gesucht werden soll.", "Suche nach", 1, 300, 1);
    caseBox.createCtrl(this, "Groß-/Kleinschreibung beachten", 20, 164, 300, CTRL_KEEP_SIZE, 0);
    caseBox.addToolTip("Wenn ausgewählt, wird bei der Suche zwischen Groß- und Kleinschreibung unterschieden.", "",
                       1, 300, 1);
    replaceEdit.createCtrl(this, "", 20, 208, 300, CTRL_KEEP_SIZE, 0);
    replaceEdit.addLabel("Ersetzen durch:", 0, -20, -1, 20);
    replaceEdit.addToolTip("Gegen Sie hier den Text ein, durch den der zu suchende Text ersetzt werden soll.",
                           "Ersetzen durch", 1, 300, 1);
    findNextButton.setId(FIND_NEXT);
    findNextButton.setDefault();
    findNextButton.createCtrl(this, "Weitersuchen", -100, -30, CTRL_KEEP_SIZE, CTRL_KEEP_SIZE, 0);
    findNextButton.addToolTip("Startet oder setzt die Suche fort.", "Weitersuchen", 1, 300, 1);
    replaceButton.setId(REPLACE);
    replaceButton.createCtrl(this, "Ersetzen", -200, -30, CTRL_KEEP_SIZE, CTRL_KEEP_SIZE, 0);
    replaceButton.addToolTip("Ersetzt die aktuelle Markierung", "Ersetzen", 1, 300, 1);
    directionGroup.createCtrl(this, "Suchrichtung", 20, 82, 300, 80, 0);
    directionGroup.buttonWidth = 260;
    directionGroup.addButton("ab Cursor nach unten (F3)", 0, "");
    directionGroup.addButton("ab Cursor nach oben (Umsch+F3)", 1, "");
    directionGroup.addButton("gesamt von oben (Strg+Umsch+F3)", 2, "");
    directionGroup.addToolTip("Wählen Sie, wo die Suche beginnen soll, und in welche Richtung gesucht werden soll.",
                              "Suchrichtung", 1, 300, 1);
    directionGroup.setValue(0);
    showPage(page);
}

void SSearchDialog::showPage(int newPage)
{
    page = newPage;
    int replacing = page == 2;
    replaceEdit.show(replacing ? SW_SHOW : SW_HIDE);
    if (replaceEdit.label)
        replaceEdit.label->show(replacing ? SW_SHOW : SW_HIDE);
    replaceButton.show(replacing ? SW_SHOW : SW_HIDE);
}

void SSearchDialog::readValues()
{
    if (!handle)
        return;
    searchText = searchEdit.getWindowText();
    replaceText = replaceEdit.getWindowText();
    direction = directionGroup.getValue();
    caseSensitive = caseBox.getCheck();
    mode = page == 1 ? 's' : page == 2 ? 'r' : 0;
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
    switch (id) {
    case FIND_NEXT: request('s'); break;
    case REPLACE: request('r'); break;
    case SEARCH_PAGE: showPage(1); break;
    case REPLACE_PAGE: showPage(2); break;
    case CLOSE: hideDialog(); break;
    default:
        if (notifyCode == EN_CHANGE)
            readValues();
        break;
    }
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
        showPage(command);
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
