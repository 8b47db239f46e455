// Combo boxes: their items through the class's messages, one attached label.
#include "gui/SComboBox.h"

#include "KIV_UTIL/SError.h"
#include "gui/SEdit.h"
#include "gui/SLabel.h"
#include "platform/MessageBox.h"

// Turns method calls into combo box messages, and the window itself holds the items, so there is
// no second list to keep in step. Creation runs onCreateCtrl, which puts subclassProc in front of
// the class procedure. That procedure is kept in savedProc, one static pointer shared by the combo
// boxes. Items can be added once the window exists, whereas styleNoEdit has to come before it.
WNDPROC SComboBox::savedProc = nullptr;

namespace {

// The result points into text itself, so text must stay alive and unchanged until the message has
// been handled.
LPARAM textParam(const SString& text)
{
    return reinterpret_cast<LPARAM>(static_cast<const char*>(text));
}

}  // namespace

SComboBox::SComboBox()
{
    windowClassName = "COMBOBOX";
    style |= CBS_DROPDOWN;
    // For a drop-down box the height given at creation includes the opened list, hence far more
    // than the edit line needs.
    designedRect.height = 120;
}

SComboBox::~SComboBox()
{
    delete label;
}

void SComboBox::onCreateCtrl()
{
    subclass(&savedProc, subclassProc);
}

LRESULT SComboBox::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return forward(savedProc, window, message, wParam, lParam, false);
}

int SComboBox::addString(const SString& text, int data)
{
    if (!handle)
        return 0;
    // The index comes from the box because a sorting style may place the item elsewhere than at
    // the end. The data goes to that index in a second message.
    auto index = static_cast<int>(sendMessage(CB_ADDSTRING, 0, textParam(text)));
    // Covers both CB_ERR and CB_ERRSPACE; no data is set then.
    if (index < 0)
        return -1;
    sendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), data);
    return index;
}

int SComboBox::insertString(const SString& text, int index, int data)
{
    if (!handle)
        return 0;
    // An index of -1 appends to the end, and the box reports where the item landed.
    auto at = static_cast<int>(sendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), textParam(text)));
    if (at < 0)
        return -1;
    sendMessage(CB_SETITEMDATA, static_cast<WPARAM>(at), data);
    return at;
}

int SComboBox::deleteString(int index)
{
    // CB_DELETESTRING answers with the number of items left, which may be 0, so success is judged
    // by comparing with CB_ERR.
    return handle && sendMessage(CB_DELETESTRING, static_cast<WPARAM>(index), 0) != CB_ERR;
}

int SComboBox::resetContent() { return static_cast<int>(sendMessage(CB_RESETCONTENT, 0, 0)); }
int SComboBox::getCount() { return static_cast<int>(sendMessage(CB_GETCOUNT, 0, 0)); }

int SComboBox::getCurSel()
{
    return handle ? static_cast<int>(sendMessage(CB_GETCURSEL, 0, 0)) : 0;
}

int SComboBox::setCurSel(int index)
{
    // CB_SETCURSEL answers CB_ERR for index -1 even though it clears the selection, so clearing
    // returns 0 here.
    return handle && sendMessage(CB_SETCURSEL, static_cast<WPARAM>(index), 0) != CB_ERR;
}

int SComboBox::findString(const SString& text, int exact, int start)
{
    if (!handle)
        return 0;
    // The message starts searching after the given index, so start - 1 makes start the first item
    // tested; start 0 becomes -1, a search from the top.
    return static_cast<int>(
        sendMessage(exact ? CB_FINDSTRINGEXACT : CB_FINDSTRING, static_cast<WPARAM>(start - 1), textParam(text)));
}

int SComboBox::selectString(const SString& text, int start)
{
    return handle && sendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start - 1), textParam(text)) != CB_ERR;
}

int SComboBox::getItemData(int index)
{
    return static_cast<int>(sendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

int SComboBox::setItemData(int index, int data)
{
    return static_cast<int>(sendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), data));
}

SString SComboBox::getItemText(int index)
{
    auto length = static_cast<int>(sendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
    // A negative length is CB_ERR, as for an index out of range.
    if (length < 0 || !handle)
        return "";
    SString text;
    // The blanks give the string its final length, so CB_GETLBTEXT has room to write over them.
    text.appendRepeated(" ", length);
    sendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.getBuffer()));
    return text;
}

int SComboBox::setDroppedWidth(int width)
{
    return handle && sendMessage(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0) != CB_ERR;
}

void SComboBox::styleNoEdit()
{
    if (created) {
        error.show("SCombobox::styleNoEdit(..) muss vor createCtrl(..) aufgerufen werden.", 0, "Fehler !",
                   MB_ICONERROR);
        return;
    }
    // The two lowest bits hold the box type as a number, so the old type is cleared before
    // CBS_DROPDOWNLIST goes in.
    style = (style & ~0x3u) | CBS_DROPDOWNLIST;
}

void SComboBox::addLabel(const SString& text, int dx, int dy)
{
    if (!mayAddLabel(label))
        return;
    label = new SLabel;
    label->attach(this, text, dx, dy, -1, 20);
}
