// Window base: design, creation, modal runs, geometry, text, cursor and lifetime.
#include "gui/SWindow.h"

#include <algorithm>

#include "KIV_UTIL/SError.h"
#include "gui/SApplication.h"
#include "platform/MainContext.h"
#include "platform/MessageBox.h"

namespace {

// Classes of the platform's own controls, which the framework never registers.
const char* const predefinedClasses[] = {
    "BUTTON", "COMBOBOX", "EDIT", "LISTBOX", "SCROLLBAR", "STATIC",
    "msctls_statusbar32", "SysTabControl32", "msctls_progress32", "ToolbarWindow32", "ReBarWindow32",
};

bool isPredefinedClass(const SString& name)
{
    for (const char* predefined : predefinedClasses) {
        if (name == predefined)
            return true;
    }
    return false;
}

}  // namespace

SWindow::SWindow()
{
    application.windows.add(this);
    windowClassName = "KIV_WINDOW";
    if (!mainWindowPointer)
        mainWindowPointer = this;
    device.owner = this;
    scroll.owner = this;
    SWindow::setDefaults();
}

SWindow::~SWindow()
{
    if (IsWindow(handle))
        close();
    for (int i = application.windows.find(this); i >= 0; i = application.windows.find(this))
        application.windows.removeAt(i);
    application.unregisterWindow(this);
    // Windows destroyed later must not ask a main window that is gone for its handle.
    if (application.mainWindow == this)
        application.mainWindow = nullptr;
    if (mainWindowPointer == this)
        mainWindowPointer = nullptr;
    for (int i = 0; i < messageMap.getCount(); ++i)
        delete static_cast<SMessageMapEntry*>(messageMap.getAt(i));
    messageMap.removeAll();
    if (cursor)
        DestroyCursor(cursor);
    delete tooltip;
}

void SWindow::setDefaults()
{
    designedRect.set(-1, -1, 600, 400, 0);
    minTrackSize.set(-1, -1);
    title = "Tumo - Windows Application mit KIV";
    device.setFont("Arial", 12, -2, -2, -2);
    classDescription = WNDCLASSEX{};
    classDescription.cbSize = sizeof(WNDCLASSEX);
    classDescription.style = CS_DBLCLKS;
    classDescription.hCursor = LoadCursor(nullptr, IDC_ARROW);
    device.setFillColor(RGB(140, 141, 160));
    device.setTextColor(0, RGB(140, 141, 160));
}

int SWindow::create(SWindow* newParent)
{
    return createWindow(newParent);
}

int SWindow::createWindow(SWindow* newParent)
{
    if (created) {
        error.show(SString("SWindow::create(): Dieses Fenster wurde bereits erzeugt.\r\n'") + getWindowText() + "'", 0,
                   "Fehler !", MB_ICONERROR);
        return 0;
    }
    created = 1;
    parent = newParent;
    application.windows.add(this);
    onPreCreateWindow();

    int width = designedRect.width, height = designedRect.height;
    int x = designedRect.x, y = designedRect.y;
    if (!parent) {
        if (x == -1)
            x = (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2;
        if (y == -1)
            y = (GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2;
    } else {
        SRect parentRect = parent->getWindowRect((style & WS_CHILD) ? 0 : 1);
        if (x == -1)
            x = parentRect.x + parentRect.width / 2 - width / 2;
        if (y == -1)
            y = parentRect.y + parentRect.height / 2 - height / 2;
    }
    if (minTrackSize.width == -1)
        minTrackSize.width = width;
    if (minTrackSize.height == -1)
        minTrackSize.height = height;

    // A registered window without a handle would be handed every message of every window and
    // answer each with the default procedure: a failed creation leaves the registry again.
    bool registered = !isPredefinedClass(windowClassName);
    if (registered) {
        classDescription.lpszClassName = windowClassName;
        if (!application.registerWindow(this, &classDescription)) {
            application.unregisterWindow(this);
            return 0;
        }
    }
    HWND result = CreateWindowEx(exStyle, windowClassName, title, style, x, y, width, height,
                                 parent ? parent->handle : nullptr, reinterpret_cast<HMENU>(static_cast<intptr_t>(controlId)),
                                 application.instance, nullptr);
    handle = result;
    device.window = result;
    if (result)
        return 1;
    SString reason = strerror(errno);
    if (registered)
        application.unregisterWindow(this);
    messageBox(reason, SString("Fehler beim Erzeugen des Fensters: ") + windowClassName + " (" + title + ")",
               MB_ICONERROR);
    return 0;
}

int SWindow::messageBox(const SString& text, const SString& caption, int type)
{
    HWND owner = handle;
    if (!IsWindow(handle)) {
        error.log("Es wurde ein SWindow::messageBox() verwendet, ohne dass das Fenster existierte.\r\n(Text: " + text +
                      ")",
                  0);
        owner = nullptr;
    }
    return MessageBox(owner, text, caption, static_cast<UINT>(type));
}

void SWindow::setWindowText(const SString& text)
{
    SetWindowText(handle, text);
}

int SWindow::close()
{
    if (!onClose())
        return 0;
    return DestroyWindow(handle);
}

int SWindow::showModal(int hideParent)
{
    if (!created) {
        error.show("SWindow::showModal() konnte nicht durchgeführt werden, da das Fenster noch nicht mittels "
                   "'create()' erzeugt wurde.",
                   0, "Fehler !", MB_ICONERROR);
        return 0;
    }
    if (!parent) {
        error.show("SWindow::showModal() konnte nicht durchgeführt werden, kein Parent-Window existiert.", 0,
                   "Fehler !", MB_ICONERROR);
        return 0;
    }
    modalState |= MODAL_RUNNING | MODAL_MODAL;
    ShowWindow(handle, SW_SHOWNORMAL);
    HWND parentHandle = parent->handle;
    if (IsWindow(parentHandle) && IsWindowEnabled(parentHandle)) {
        if (hideParent) {
            modalState |= MODAL_PARENT_HIDDEN;
            ShowWindow(parentHandle, SW_HIDE);
        } else {
            modalState |= MODAL_PARENT_DISABLED;
            EnableWindow(parentHandle, FALSE);
        }
    }
    // A WM_QUIT ends the run and is posted again, so that the main loop ends as well.
    if (platform::pumpMessagesUntil([&] { return !(modalState & MODAL_RUNNING); }, -1) < 0)
        modalState &= ~MODAL_RUNNING;
    modalState &= ~MODAL_MODAL;
    if (handle)
        SetWindowPos(handle, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    if (modalState & MODAL_PARENT_HIDDEN)
        ShowWindow(parentHandle, SW_SHOW);
    if (modalState & MODAL_PARENT_DISABLED)
        EnableWindow(parentHandle, TRUE);
    modalState &= ~(MODAL_PARENT_HIDDEN | MODAL_PARENT_DISABLED);
    if (IsWindow(parentHandle))
        SetActiveWindow(parentHandle);
    close();
    return exitCode;
}

void SWindow::onParentSize(const SSize& parentClientSize)
{
    SRect now = getWindowRect(0);
    SRect moved;
    if (!anchor.apply(moved, now, parentClientSize))
        return;
    if (parent)
        parent->invalidate(now);
    setWindowRect(moved, 1);
}

SSize SWindow::getClientSize()
{
    RECT rect{};
    GetClientRect(handle, &rect);
    return SSize(rect.right - rect.left, rect.bottom - rect.top);
}

int SWindow::translateAccelerator(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

void SWindow::setParent(SWindow* newParent)
{
    if (!handle) {
        error.log("SWindow::setParent(..): Das Childfenster existiert noch nicht.", 0);
        return;
    }
    if (!newParent) {
        SetParent(handle, nullptr);
        parent = nullptr;
        return;
    }
    if (!newParent->handle) {
        error.log("SWindow::setParent(..): Das Elternfenster existiert noch nicht.", 0);
        return;
    }
    SetParent(handle, newParent->handle);
    parent = newParent;
}

DWORD SWindow::getStyle() const
{
    return static_cast<DWORD>(GetWindowLongPtr(handle, GWL_STYLE));
}

void SWindow::setStyle(DWORD newStyle)
{
    SetWindowLongPtr(handle, GWL_STYLE, static_cast<LONG_PTR>(newStyle));
}

int SWindow::hasFocus() const
{
    return handle && GetFocus() == handle;
}

void SWindow::setFocus()
{
    SetFocus(handle);
}

int SWindow::isWindow() const
{
    return IsWindow(handle);
}

int SWindow::isEnabled() const
{
    return IsWindowEnabled(handle);
}

int SWindow::enable(int on)
{
    return EnableWindow(handle, on);
}

void SWindow::show(int showCommand)
{
    if (created) {
        ShowWindow(handle, showCommand);
        return;
    }
    style = showCommand ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE);
}

void SWindow::bringToTop()
{
    BringWindowToTop(handle);
}

SRect SWindow::getClientRect()
{
    SSize size = getClientSize();
    return SRect(0, 0, size.width, size.height, 0);
}

SRect SWindow::getInnerClientRect()
{
    SRect rect = getClientRect();
    return SRect(rect.x + barMargins.x, rect.y + barMargins.y, rect.width - (barMargins.x + barMargins.width),
                 rect.height - (barMargins.y + barMargins.height), 0);
}

SSize SWindow::getInnerClientSize()
{
    SSize size = getClientSize();
    return SSize(size.width - (barMargins.x + barMargins.width), size.height - (barMargins.y + barMargins.height));
}

SRect SWindow::getWindowRect(int screen)
{
    if (!IsWindow(handle)) {
        error.log("Es wurde versucht mittels getWindowRect() auf ein nicht existierendes Fenster zuzugreifen.", 0);
        return SRect();
    }
    RECT rect{};
    GetWindowRect(handle, &rect);
    SRect result(rect);
    if (parent && !screen) {
        POINT topLeft{rect.left, rect.top};
        ScreenToClient(parent->handle, &topLeft);
        result.x = topLeft.x;
        result.y = topLeft.y;
    }
    return result;
}

int SWindow::setWindowRect(const SRect& rect, int repaint)
{
    return setWindowRect(rect.x, rect.y, rect.width, rect.height, repaint);
}

int SWindow::setWindowRect(int x, int y, int width, int height, int repaint)
{
    if (created)
        MoveWindow(handle, x, y, width, height, repaint);
    else
        designedRect.set(x, y, width, height, designedRect.yUp);
    return 1;
}

SPoint SWindow::clientToScreen(const SPoint& point) const
{
    POINT p{point.x, point.y};
    return ClientToScreen(handle, &p) ? SPoint(p.x, p.y) : point;
}

SPoint SWindow::screenToClient(const SPoint& point) const
{
    POINT p{point.x, point.y};
    return ScreenToClient(handle, &p) ? SPoint(p.x, p.y) : point;
}

SString SWindow::getWindowText()
{
    if (!IsWindow(handle)) {
        error.log("Es wurde versucht mittels getWindowText() auf ein nicht existierendes Fenster zuzugreifen.", 0);
        return "";
    }
    int length = GetWindowTextLength(handle);
    SString text;
    text.appendRepeated(" ", length);
    // The length may be an upper bound (the editor counts a line break after its last line):
    // the text is what was copied.
    int copied = GetWindowText(handle, text.getBuffer(), length + 1);
    return SString::fromBytes(text.getBuffer(), std::max(0, std::min(copied, length)));
}

int SWindow::getTextLength()
{
    return static_cast<int>(sendMessage(WM_GETTEXTLENGTH, 0, 0));
}

LRESULT SWindow::sendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return handle ? SendMessage(handle, message, wParam, lParam) : 0;
}

void SWindow::sendToChildren(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!handle)
        return;
    SPointerList children;
    for (HWND child = GetWindow(handle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindow(child))
            children.add(child);
    }
    for (int i = children.getCount() - 1; i >= 0; --i)
        SendMessage(static_cast<HWND>(children.getAt(i)), message, wParam, lParam);
}

LRESULT SWindow::callWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return wndProc(window, message, wParam, lParam, 0, 0);
}

// A window not made yet has nothing to paint again (a null handle would mean every window).
void SWindow::invalidate()
{
    if (handle)
        InvalidateRect(handle, nullptr, TRUE);
}

void SWindow::invalidate(const SRect& rect)
{
    if (!handle)
        return;
    RECT r{rect.x, rect.y, rect.getRight(), rect.getBottom()};
    InvalidateRect(handle, &r, TRUE);
}

int SWindow::trackMouse(int leave, int hover)
{
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), 0, handle, HOVER_DEFAULT};
    if (leave)
        track.dwFlags |= TME_LEAVE;
    if (hover)
        track.dwFlags |= TME_HOVER;
    return TrackMouseEvent(&track);
}

HCURSOR SWindow::setCursor(int newCursorId)
{
    if (newCursorId != 0 && newCursorId != cursorId) {
        if (cursor)
            DestroyCursor(cursor);
        cursorId = newCursorId;
    }
    cursor = LoadCursor(nullptr, cursorId);
    HCURSOR chosen = cursor;
    if (waitCount > 0) {
        if (!waitCursor)
            waitCursor = LoadCursor(nullptr, IDC_WAIT);
        chosen = waitCursor;
    }
    if (chosen)
        return SetCursor(chosen);
    error.log("Cursor konnte nicht geladen werden: " + SString::fromInt(waitCount > 0 ? IDC_WAIT : cursorId, 1, 10),
              errno);
    return nullptr;
}

void SWindow::setWaitCursor(int on)
{
    if (on)
        ++waitCount;
    else if (waitCount > 0)
        --waitCount;
    else
        return;
    setCursor(0);
}

int SWindow::setBackgroundImage(const SString& resourceName, int stretch)
{
    int loaded = backgroundImage.load(resourceName, 0, 0, 1);
    backgroundImage.setStretched(stretch);
    backgroundImage.fitToWindow = stretch;
    invalidate();
    return loaded;
}

int SWindow::addToolTip(const SString& text, const SString& title, int icon, int maxWidth, int balloon)
{
    return makeToolTip(text, title, icon, maxWidth, balloon, 0);
}

int SWindow::addTrackingToolTip(const SString& text, const SString& title, int icon, int maxWidth, int balloon)
{
    return makeToolTip(text, title, icon, maxWidth, balloon, 1);
}

int SWindow::makeToolTip(const SString& text, const SString& title, int icon, int maxWidth, int balloon, int tracking)
{
    if (tooltip) {
        error.log("SWindow::addToolTip() kann nicht mehrfach aufgerufen werden.", 0);
        return 0;
    }
    if (!handle) {
        error.log("SWindow::addToolTip() kann nur auf schon erzeugte Fenster angewendet werden.", 0);
        return 0;
    }
    tooltip = new SToolTip;
    if (tracking)
        tooltip->toolInfo.uFlags |= TTF_TRACK | TTF_ABSOLUTE;
    tooltip->create(handle, balloon);
    tooltip->setText(text, title, icon);
    tooltip->setMaxWidth(maxWidth);
    return 1;
}
