// The editor control's keyboard, mouse buttons, wheel and context menu.
#include "KIV_COLOREDIT/SColorEdit.h"

#include <algorithm>
#include <mutex>

#include "KIV_COLOREDIT/SceLanguage.h"
#include "KIV_COLOREDIT_SYNTAX/SceRul.h"
#include "KIV_COLOREDIT_SYNTAX/SceTip.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "gui/SResources.h"
#include "gui/SPopupMenu.h"
#include "platform/Clipboard.h"
#include "platform/Menu.h"
#include "platform/ScrollBar.h"

namespace {

// The context menu's ids are the virtual keys of their shortcut letters.
enum MenuId { menuUndo = 90, menuCopy = 67, menuCut = 88, menuPaste = 86, menuSelectAll = 65,
              menuToggleBookmark = 76, menuPreviousBookmark = 80, menuNextBookmark = 78 };

// Fills a popup menu for the language plug-in.
class PopupContextMenu : public SceContextMenu {
public:
    explicit PopupContextMenu(SPopupMenu& menu) : menu(menu) {}
    void appendItem(const SString& text, int id, int state) override { menu.addItem(text, id, state); }
    void appendSeparator() override { menu.addSeparator(); }

private:
    SPopupMenu& menu;
};

SString utf8(unsigned code)
{
    char bytes[4];
    int length = 0;
    if (code < 0x80) {
        bytes[length++] = static_cast<char>(code);
    } else if (code < 0x800) {
        bytes[length++] = static_cast<char>(0xC0 | (code >> 6));
        bytes[length++] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes[length++] = static_cast<char>(0xE0 | (code >> 12));
        bytes[length++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        bytes[length++] = static_cast<char>(0xF0 | (code >> 18));
        bytes[length++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | (code & 0x3F));
    }
    return SString::fromBytes(bytes, length);
}

}  // namespace

int SColorEdit::onKeyDown(int character, int, int virtualKey, int)
{
    int ctrl = isKeyDown(VK_CONTROL);
    int shift = isKeyDown(VK_SHIFT);
    int handled = 1;
    keyCharacter = 0;
    if (character >= 32 && !(ctrl && !isKeyDown(VK_MENU))) {
        typeCharacter(character);
        keyCharacter = character;
    } else if (character == 13 || virtualKey == VK_RETURN) {
        lineBreak();
    } else if (virtualKey == VK_DELETE && !ctrl && !shift) {
        if (!deleteSelection(0))
            deleteKey();
    } else if (virtualKey == VK_BACK && !ctrl && !shift) {
        if (!deleteSelection(0))
            backspaceKey();
    } else if (virtualKey == 'A' && ctrl && !shift) {
        selectAll();
    } else if (virtualKey == 'A' && ctrl && shift) {
        formatSource(0);
        handled = 0;
    } else if (virtualKey == 'P' && ctrl && !shift) {
        printPreview("", "%a/%s");
    } else if (virtualKey == 'Z' && ctrl && !shift) {
        undo();
    } else if (virtualKey == 'K' && ctrl && !shift) {
        if (document.language)
            document.language->toggleBlockComment();
    } else if ((virtualKey == 'C' || virtualKey == VK_INSERT) && ctrl && !shift) {
        sendMessage(WM_COPY, 0, 0);
    } else if ((virtualKey == 'V' && ctrl && !shift) || (virtualKey == VK_INSERT && shift && !ctrl)) {
        sendMessage(WM_PASTE, 0, 0);
    } else if ((virtualKey == 'X' && ctrl && !shift) || (virtualKey == VK_DELETE && shift && !ctrl)) {
        sendMessage(WM_CUT, 0, 0);
    } else if (virtualKey == VK_MULTIPLY && ctrl && !shift) {
        changeZoom(0.0f);
        handled = 0;
    } else if (virtualKey == VK_ADD && ctrl && !shift) {
        changeZoom(1.1f);
        handled = 0;
    } else if (virtualKey == VK_SUBTRACT && ctrl && !shift) {
        changeZoom(0.9f);
        handled = 0;
    } else if (virtualKey == VK_F2) {
        bookmarkCommand(shift, ctrl);
        handled = 0;
    } else if (searchDialog.handleKey(virtualKey)) {
        return 1;
    } else {
        handled = cursor.onKeyDown(virtualKey);
    }
    if (!handled && virtualKey == VK_ESCAPE && !ctrl && !shift)
        searchDialog.hideDialog();
    if (handled)
        afterKey();
    return handled;
}

void SColorEdit::afterKey()
{
    highlightLine(-1, 0);
    scrollToCursor();
    if (document.language)
        document.language->onCursorMoved();
}

void SColorEdit::typeCharacter(int character)
{
    int chain = 1;
    if (cursor.hasSelection) {
        deleteSelection(1);
        chain = 2;
    }
    insertText(utf8(static_cast<unsigned>(character)), chain);
}

void SColorEdit::changeZoom(float factor)
{
    device.setZoom(factor == 0.0f ? 1.0f : device.getZoomX() * factor);
    publishMapping();
    updateMetrics(0);
    invalidateAll();
}

int SColorEdit::onChar(int character, int, int, int)
{
    // A key press types its character itself. Characters without one of their own (a compose
    // sequence, an input method, the further characters of one key) arrive only here.
    if (character == keyCharacter) {
        keyCharacter = 0;
    } else if (character >= 32) {
        typeCharacter(character);
        afterKey();
    }
    return 1;
}

void SColorEdit::lineBreak()
{
    int chain = 1;
    if (cursor.hasSelection) {
        deleteSelection(1);
        chain = 2;
    }
    if (!enterIndent) {
        insertText("\r", chain);
        return;
    }
    const SceLine& line = document.lines.getAt(cursor.row);
    int count = 0;
    while (count < line.getLength() && static_cast<unsigned char>(line.getBuffer()[count]) <= 32)
        ++count;
    SString indent = line.left(count);
    if (cursor.column != 0)
        insertText("\r" + indent, chain);
    else
        insertText(indent + "\r", chain);
}

void SColorEdit::onLButtonDown(int keys, int x, int y)
{
    highlightLine(-1, 0);
    cursor.placeAt(SPoint(x, y), (keys & MK_SHIFT) != 0);
    setFocus();
    if (document.language)
        document.language->onCursorMoved();
    SetCapture(handle);
}

void SColorEdit::onMouseMove(int keys, int x, int y)
{
    int row = 0, column = 0, visual = 0;
    cursor.hitTest(SPoint(x, y), row, column, 0, &visual);
    if (column != document.hoverCell.x || row != document.hoverCell.y) {
        int logicalX = deviceToLogical(SPoint(x, y)).x;
        document.overText = (visual + 1) * document.charSize.width + document.gutterWidth > logicalX ? 1 : 0;
        document.hoverCell = SPoint(column, row);
        if (tooltip) {
            tooltip->pop();
            tooltip->activate(1);
        }
    }
    if (keys & MK_LBUTTON) {
        int oldRow = cursor.visualRow;
        cursor.hitTest(SPoint(x, y), row, column, 1, nullptr);
        cursor.extendTo(row, column);
        int from = std::min(oldRow, cursor.visualRow);
        invalidateLines(from, std::max(oldRow, cursor.visualRow) - from + 1, 1);
        scrollToCursor();
    }
    if (x < document.gutterPixels)
        setMouseCursor(IDC_ARROW);
    else if (document.language)
        document.language->onMouseMove(keys, x, y);
    else
        setMouseCursor(IDC_IBEAM);
}

const char* SColorEdit::getToolTipText()
{
    // A shown tip asks for its text again when it is given one: that answer is the text just stored.
    if (askingTip)
        return tipText.getBuffer();
    int show = document.overText;
    int row = document.hoverCell.y, column = document.hoverCell.x;
    SceTip tip;
    {
        // The colouring thread may be rewriting the cells of the line.
        std::lock_guard<std::recursive_mutex> guard(document.lines.getMutex());
        const SceRul* rule = nullptr;
        SString word;
        if (row < 0 || row >= document.lines.getCount() || document.lines.getAt(row).isEmpty())
            show = 0;
        if (show)
            rule = document.lines.getAt(row).rules.getRulAt(column);
        if (!rule)
            show = 0;
        if (show)
            document.lines.getWordAt(row, column, nullptr, nullptr, &word);
        if (word.isEmpty())
            show = 0;
        if (show) {
            if (document.language && rule->isLanguage)
                tip = document.language->getTip(word, row, column);
            if (tip.word.isEmpty())
                tip = rule->findTip(word);
            if (tip.word.isEmpty())
                show = 0;
        }
    }
    if (show) {
        tipText = tip.text;
        if (!tip.help.isEmpty())
            tipText += "\r\n\r\n(Strg+Klick für Hilfe)";
        if (tooltip) {
            askingTip = 1;
            tooltip->setText(tip.text, tip.title, 0);
            askingTip = 0;
        }
    } else if (tooltip) {
        tooltip->pop();
    }
    return tipText.getBuffer();
}

void SColorEdit::openHelpAt(int x, int y)
{
    int row = 0, column = 0;
    cursor.hitTest(SPoint(x, y), row, column, 0, nullptr);
    SString helpFile;
    SceTip tip;
    {
        // The colouring thread may be rewriting the cells of the line.
        std::lock_guard<std::recursive_mutex> guard(document.lines.getMutex());
        if (row < 0 || row >= document.lines.getCount() || document.lines.getAt(row).isEmpty())
            return;
        const SceRul* rule = document.lines.getAt(row).rules.getRulAt(column);
        if (!rule || rule->helpFile.isEmpty())
            return;
        SString word;
        document.lines.getWordAt(row, column, nullptr, nullptr, &word);
        tip = rule->findTip(word);
        helpFile = rule->helpFile;
    }
    if (tip.word.isEmpty())
        return;
    // Help files are HTML pages among the resources; the topic is an anchor of the page.
    SString address = SFileSystem::getFileUrl(globalResources.getFile(helpFile));
    if (!tip.help.isEmpty())
        address += "#" + tip.help;
    SFileSystem::run(address, "", "", SW_SHOW);
}

void SColorEdit::onLButtonUp(int keys, int x, int y)
{
    if (keys & MK_CONTROL)
        openHelpAt(x, y);
    if (document.language)
        document.language->onLButtonUp(keys, x, y);
    ReleaseCapture();
}

void SColorEdit::onLButtonDblClk(int, int x, int y)
{
    int row = 0, column = 0;
    cursor.hitTest(SPoint(x, y), row, column, 1, nullptr);
    cursor.clearSelection();
    int start = 0, end = 0;
    SString word;
    document.lines.getWordAt(row, column, &start, &end, &word);
    if (word.isEmpty())
        return;
    cursor.setPosition(row, start);
    cursor.extendTo(row, end);
    invalidateLines(row, 1, 1);
}

void SColorEdit::onRButtonDown(int, int, int)
{
    highlightLine(-1, 0);
}

void SColorEdit::onRButtonUp(int, int x, int y)
{
    int row = 0, column = 0;
    cursor.hitTest(SPoint(x, y), row, column, 0, nullptr);
    if (!(cursor.hasSelection && cursor.isSelected(row, column))) {
        cursor.clearSelection();
        cursor.setPosition(row, column);
    }
}

int SColorEdit::onMouseWheel(int, int delta, int, int)
{
    scroll.onVScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN);
    publishMapping();
    cursor.placeCaret();
    return 1;
}

int SColorEdit::onContextMenu(int x, int y)
{
    SPoint point;
    if (x == -1 && y == -1)
        point = cursor.positionToPoint(cursor.row, cursor.column, 'm', 'm');
    else
        point = screenToClient(SPoint(x, y));
    showContextMenu(point.x, point.y);
    return 1;
}

void SColorEdit::showContextMenu(int x, int y)
{
    int row = 0, column = 0;
    cursor.hitTest(SPoint(x, y), row, column, 0, nullptr);
    int selected = cursor.hasSelection ? MFS_ENABLED : MFS_GRAYED;
    SPopupMenu menu;
    menu.sendCommand = 0;
    menu.addItem("Rückgängig\tStrg+Z", menuUndo, MFS_ENABLED);
    menu.addSeparator();
    menu.addItem("Kopieren\tStrg+C", menuCopy, selected);
    menu.addItem("Ausschneiden\tStrg+X", menuCut, selected);
    menu.addItem("Einfügen\tStrg+V", menuPaste, IsClipboardFormatAvailable(CF_TEXT) ? MFS_ENABLED : MFS_GRAYED);
    menu.addItem("Alles markieren\tStrg+A", menuSelectAll, MFS_ENABLED);
    SceRul* rule = nullptr;
    const SceLine& line = document.lines.getAt(row);
    if (document.language && line.rules.getCount() > 0) {
        rule = line.rules.getRulAt(column);
        PopupContextMenu filler(menu);
        document.language->addContextMenuItems(&filler, row, column, rule);
    }
    menu.addSeparator();
    menu.addItem("Lesezeichen umschalten\tStrg+F2", menuToggleBookmark, MFS_ENABLED);
    menu.addItem("Zum vorherigen Lesezeichen springen\tUmsch+F2", menuPreviousBookmark, MFS_ENABLED);
    menu.addItem("Zum nächsten Lesezeichen springen\tF2", menuNextBookmark, MFS_ENABLED);
    int chosen = menu.track(handle, clientToScreen(SPoint(x, y)));
    if (chosen < 0 && document.language) {
        document.language->onContextMenuCommand(chosen, row, column, rule);
    } else {
        switch (chosen) {
        case menuCopy: sendMessage(WM_COPY, 0, 0); break;
        case menuCut: sendMessage(WM_CUT, 0, 0); break;
        case menuPaste: sendMessage(WM_PASTE, 0, 0); break;
        case menuSelectAll: selectAll(); break;
        case menuUndo: undo(); break;
        case menuToggleBookmark: bookmarkCommand(0, 1); break;
        case menuPreviousBookmark: bookmarkCommand(1, 0); break;
        case menuNextBookmark: bookmarkCommand(0, 0); break;
        default: break;
        }
    }
    setFocus();
}
