// Tool bars: creation, buttons and their states, tool tips over the buttons and drop-downs.
#include "gui/SToolbar.h"

#include <cstring>
#include <memory>
#include <string>

#include "KIV_UTIL/SError.h"
#include "gui/SApplication.h"
#include "gui/SControlPredefined.h"
#include "gui/SFrameWindow.h"
#include "gui/SToolTip.h"

// Builds a tool bar window, fills it with buttons and shows a tip for the button under the mouse.
// create makes the window and the image list, then onCreateCtrl redirects the window procedure and
// attaches the tooltip; buttons come after that, since addButton needs both window and image list.
// onMouseMove keeps the last position, from which getToolTipText finds the button and its text in
// toolTips. savedProc is shared by all tool bars.
WNDPROC SToolbar::savedProc = nullptr;

SToolbar::SToolbar()
{
    windowClassName = "ReBarWindow32";
    style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_LIST | TBSTYLE_FLAT | CCS_NODIVIDER |
            CCS_NORESIZE;
    // These are the tool bar's own extended styles, not WS_EX_ ones, so create sends them with
    // TB_SETEXTENDEDSTYLE once the window exists.
    exStyle = TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS;
}

int SToolbar::create(SWindow* newParent)
{
    if (!newParent) {
        error.show("createToolbar(..) muss ein gültigen pParent übergeben bekommen.", 0, "Fehler !", MB_ICONERROR);
        return 0;
    }
    if (handle) {
        error.show("createToolbar(..) Die Toolbar wurde bereits erzeugt.", 0, "Fehler !", MB_ICONERROR);
        return 0;
    }
    application.windows.add(this);
    // Runs before style, id and sizes are read, so what it changes still takes effect.
    onPreCreateWindow();
    parent = newParent;
    // The bar starts without bitmaps and buttons; the image list and addButton supply them. The
    // height passed is two less than buttonHeight: 20 for the default 22, 34 for large buttons.
    handle = CreateToolbarEx(parent->handle, style, static_cast<UINT>(id), 0, nullptr, 0, nullptr, 0, 50,
                             buttonHeight - 2, bitmapWidth, bitmapHeight, 20);
    device.window = handle;
    images.create(bitmapWidth, bitmapHeight, ILC_COLOR32 | ILC_MASK, 10, 10);
    if (handle)
        SendMessage(handle, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images.getHandle()));
    SendMessage(handle, TB_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(exStyle));
    // Colours are in blue-green-red order: the highlight is white, the shadow a dark blue with red
    // 20, green 20 and blue 120.
    COLORSCHEME scheme{12, 0xFFFFFF, 0x781414};
    SendMessage(handle, CCM_SETCOLORSCHEME, 0, reinterpret_cast<LPARAM>(&scheme));
    onCreateCtrl();
    return handle ? 1 : 0;
}

int SToolbar::createLarge(SFrameWindow* newParent)
{
    // Without the list style the text goes below the image. Style and height must be set before
    // create, which reads them.
    style &= ~TBSTYLE_LIST;
    buttonHeight = 36;
    return create(newParent);
}

void SToolbar::onCreateCtrl()
{
    if (!handle)
        return;
    // The procedure to forward to comes from the system's tool bar class, not from the window, and
    // is looked up only while none is stored.
    if (!savedProc) {
        WNDCLASSEX windowClass{};
        if (GetClassInfoEx(application.instance, "ToolbarWindow32", &windowClass))
            savedProc = windowClass.lpfnWndProc;
    }
    SetWindowLongPtr(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc));
    addToolTip("", "", 0, tipWidth, balloonTips);
    if (tooltip)
        SendMessage(handle, TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(tooltip->window), 0);
}

LRESULT SToolbar::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SControlPredefined::forward(savedProc, window, message, wParam, lParam, false);
}

int SToolbar::addButton(const SString& text, const SString& bitmapName, int buttonId, int buttonStyle, int data)
{
    int image = I_IMAGENONE;
    if (buttonId == 0)
        buttonId = application.getNextId();
    // The image is loaded first, so a bitmap that fails returns -1 before any string or button is
    // added. Without a bitmap the button is text only.
    if (!bitmapName.isEmpty()) {
        image = images.add(bitmapName, "MASK_TOPLEFT");
        if (image == -1)
            return -1;
    }
    std::string strings = text.isEmpty() ? std::string(" ") : std::string(static_cast<const char*>(text));
    // TB_ADDSTRING reads a list of strings closed by an extra null, so the text must end in two.
    strings.append(2, '\0');
    LRESULT stringIndex = SendMessage(handle, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strings.c_str()));
    TBBUTTON button{};
    button.iBitmap = image;
    button.idCommand = buttonId;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = static_cast<BYTE>(buttonStyle & 0xFF);
    button.dwData = static_cast<DWORD_PTR>(data);
    button.iString = static_cast<intptr_t>(stringIndex);
    SendMessage(handle, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&button));
    // Returning the id tells a caller who passed 0 which one was assigned.
    return buttonId;
}

int SToolbar::addSeparator()
{
    TBBUTTON button{};
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = BTNS_SEP;
    return static_cast<int>(SendMessage(handle, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&button)));
}

int SToolbar::setToolTip(int buttonId, const SString& text)
{
    return toolTips.setAt(buttonId, text);
}

// Returns the button's index, or a negative value without a window or such a button; info is only
// meaningful when the result is not negative.
int SToolbar::buttonInfo(int buttonId, DWORD mask, TBBUTTONINFO& info)
{
    info = TBBUTTONINFO{};
    info.cbSize = sizeof info;
    info.dwMask = mask;
    if (!handle)
        return -1;
    return static_cast<int>(SendMessage(handle, TB_GETBUTTONINFO, static_cast<WPARAM>(buttonId),
                                        reinterpret_cast<LPARAM>(&info)));
}

int SToolbar::getButtonState(int buttonId)
{
    TBBUTTONINFO info;
    return buttonInfo(buttonId, TBIF_STATE, info) < 0 ? -1 : info.fsState;
}

int SToolbar::getButtonStyle(int buttonId)
{
    TBBUTTONINFO info;
    return buttonInfo(buttonId, TBIF_STYLE, info) < 0 ? -1 : info.fsStyle;
}

int SToolbar::setButtonState(int buttonId, int state)
{
    // The new state replaces all flags: TBSTATE_CHECKED alone would also disable the button, as
    // TBSTATE_ENABLED is then missing.
    return sendMessage(TB_SETSTATE, buttonId, MAKELPARAM(static_cast<unsigned>(state), 0u));
}

int SToolbar::checkButton(int buttonId, int check)
{
    int state = getButtonState(buttonId);
    int buttonStyle = getButtonStyle(buttonId);
    if (state == -1 || !(buttonStyle & BTNS_CHECK))
        return state;
    bool checked = state & TBSTATE_CHECKED;
    // Toggling a checked button unchecks it, unless it belongs to a group: there it stays checked
    // until another member is chosen.
    if ((check == 1 || check == -1) && !checked)
        sendMessage(TB_CHECKBUTTON, buttonId, 1);
    else if ((check == 0 || check == -1) && checked && !(buttonStyle & BTNS_GROUP))
        sendMessage(TB_CHECKBUTTON, buttonId, 0);
    // The parent gets the command even if the check did not change, as if the button had been
    // clicked.
    if (parent)
        SendMessage(parent->handle, WM_COMMAND, static_cast<WPARAM>(buttonId), 0);
    return state;
}

int SToolbar::setButtonText(int buttonId, const SString& text)
{
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = const_cast<char*>(static_cast<const char*>(text));
    return static_cast<int>(SendMessage(handle, TB_SETBUTTONINFO, static_cast<WPARAM>(buttonId),
                                        reinterpret_cast<LPARAM>(&info)));
}

int SToolbar::getButtonCount()
{
    return sendMessage(TB_BUTTONCOUNT, 0, 0);
}

SRect SToolbar::getButtonRect(int buttonId)
{
    // Zeroed first, so an unknown id yields an empty rectangle.
    RECT rect{};
    SendMessage(handle, TB_GETRECT, static_cast<WPARAM>(buttonId), reinterpret_cast<LPARAM>(&rect));
    return SRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0);
}

int SToolbar::getButtonAt(const SPoint& point)
{
    if (!handle)
        return 0;
    POINT where{point.x, point.y};
    auto index = static_cast<int>(SendMessage(handle, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&where)));
    TBBUTTON button{};
    // A negative hit is the negated index of a separator or of the nearest button, so the sign is
    // dropped. Separators carry command id 0 and thus count as no button.
    if (!SendMessage(handle, TB_GETBUTTON, static_cast<WPARAM>(index < 0 ? -index : index),
                     reinterpret_cast<LPARAM>(&button)))
        return 0;
    return button.idCommand;
}

int SToolbar::sendMessage(int message, int wParam, int lParam)
{
    if (!handle)
        return 0;
    return static_cast<int>(SendMessage(handle, static_cast<UINT>(message), static_cast<WPARAM>(wParam),
                                        static_cast<LPARAM>(lParam)));
}

int SToolbar::onReflectNotify(int code, NMHDR* header)
{
    if (static_cast<UINT>(code) == TBN_DROPDOWN)
        onDropDown(reinterpret_cast<NMTOOLBAR*>(header)->iItem);
    // For TBN_DROPDOWN, 0 tells the control that the drop-down was handled.
    return 0;
}

void SToolbar::onDropDown(int) {}

void SToolbar::onMouseMove(int, int x, int y)
{
    lastMouse = SPoint(x, y);
}

void SToolbar::onSize(int, int width, int height)
{
    // The tool's rectangle does not grow with the window by itself.
    if (tooltip)
        tooltip->setToolRect(SRect(0, 0, width, height, 0));
}

const char* SToolbar::getToolTipText()
{
    // Static, so the returned buffer outlives the call; the next call from any tool bar overwrites
    // it.
    static const std::unique_ptr<SString> text = std::make_unique<SString>();
    int buttonId = getButtonAt(lastMouse);
    SString value;
    toolTips.lookup(buttonId, value);
    if (buttonId == 0 || value.isEmpty())
        value = "Toolbar-Schaltflächen";
    *text = value;
    return text->getBuffer();
}
