// The window base's message procedure: messages become virtual handlers, notifications go back
// to the controls that sent them, the rest reaches the default procedure and the observers.
#include "KIV_UTIL/SError.h"
#include "gui/SApplication.h"
#include "gui/SWindow.h"
#include "platform/Keys.h"

namespace {

// The character a virtual key types: what its last press on the keyboard typed, else what it types
// with the current Shift and Ctrl state on the standard layout; 0 for none. Ctrl turns a letter
// into its control code, so that Ctrl+A reaches a handler as 1 and not as a typed "a".
int characterOfKey(WPARAM virtualKey)
{
    if (unsigned typed = platform::characterOfKey(static_cast<int>(virtualKey)))
        return static_cast<int>(typed);
    bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    bool control = GetKeyState(VK_CONTROL) & 0x8000;
    int key = static_cast<int>(virtualKey);
    if (key >= 'A' && key <= 'Z') {
        if (control)
            return key - 'A' + 1;
        return shift ? key : key - 'A' + 'a';
    }
    if (control) {
        switch (key) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\n';
        case VK_BACK: return 0x7F;
        case VK_ESCAPE: return 0x1B;
        default: return 0;
        }
    }
    if (key >= '0' && key <= '9')
        return shift ? 0 : key;
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
        return '0' + key - VK_NUMPAD0;
    switch (key) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: return 0;
    }
}

int mouseX(LPARAM lParam) { return GET_X_LPARAM(lParam); }
int mouseY(LPARAM lParam) { return GET_Y_LPARAM(lParam); }
int mouseKeys(WPARAM wParam) { return static_cast<int>(LOWORD(wParam)); }

}  // namespace

LRESULT SWindow::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    bool own = window == handle || !window || (!handle && message == WM_CREATE);
    if (own) {
        switch (message) {
        case WM_CREATE:
            handle = window;
            device.window = window;
            onCreate(reinterpret_cast<CREATESTRUCT*>(lParam));
            break;
        case WM_DESTROY:
            handleDestroy();
            break;
        case WM_SIZE:
            if (initPending) {
                initPending = 0;
                onInitWindow();
            }
            onSize(static_cast<int>(wParam), static_cast<int>(LOWORD(static_cast<uintptr_t>(lParam))),
                   static_cast<int>(HIWORD(static_cast<uintptr_t>(lParam))));
            scroll.update();
            if (backgroundImage.isVisible() && backgroundImage.fitToWindow)
                invalidate();
            break;
        case WM_ACTIVATE:
            if (application.lastFocus && wParam) {
                SetFocus(application.lastFocus);
                handled = 1;
                result = 0;
            }
            break;
        case WM_SETFOCUS:
            application.lastFocus = handle;
            onSetFocus(reinterpret_cast<HWND>(wParam));
            break;
        case WM_PAINT:
            handlePaint();
            result = 0;
            break;
        case WM_CLOSE:
            if (!onClose()) {
                modalState &= ~MODAL_RUNNING;
                handled = 1;
                result = 0;
            }
            break;
        case WM_ERASEBKGND:
            handleEraseBackground(wParam, lParam, handled, result);
            break;
        case WM_SHOWWINDOW:
            if (initPending) {
                initPending = 0;
                onInitWindow();
            }
            if (wParam == 1)
                onShow();
            else
                onHide();
            break;
        case WM_SETCURSOR:
            if (cursor) {
                SetCursor(cursor);
                handled = 1;
            }
            break;
        case WM_NOTIFY:
            handleNotify(wParam, lParam, handled, result);
            break;
        case WM_HELP:
            handled = onHelp(reinterpret_cast<HELPINFO*>(lParam));
            break;
        case WM_CONTEXTMENU:
            handled = onContextMenu(mouseX(lParam), mouseY(lParam));
            break;
        case WM_KEYDOWN:
            handleKeyDown(wParam, lParam, handled, result);
            break;
        case WM_CHAR:
            // The message carries the character itself (a Unicode code point).
            if (onChar(static_cast<int>(wParam), static_cast<int>((lParam >> 16) & 0xFF), static_cast<int>(wParam),
                       (lParam >> 30) & 1)) {
                handled = 1;
                result = 0;
            }
            break;
        case WM_COMMAND:
            if (!controlFlag) {
                NMHDR header{reinterpret_cast<HWND>(lParam), LOWORD(wParam), 0};
                result = SendMessage(reinterpret_cast<HWND>(lParam), KIVM_NOTIFY, LOWORD(wParam),
                                     reinterpret_cast<LPARAM>(&header));
            }
            onCommand(static_cast<int>(LOWORD(wParam)), reinterpret_cast<HWND>(lParam), static_cast<int>(HIWORD(wParam)));
            break;
        case WM_TIMER:
            if (timerEnabled)
                onTimer(static_cast<int>(lParam));
            break;
        case WM_HSCROLL:
            scroll.onHScroll(static_cast<unsigned>(wParam));
            onHScroll();
            break;
        case WM_VSCROLL:
            scroll.onVScroll(static_cast<unsigned>(wParam));
            onVScroll();
            break;
        case WM_MOUSEMOVE:
            onMouseMove(mouseKeys(wParam), mouseX(lParam), mouseY(lParam));
            sendToChildren(KIVM_CHILD_MOUSEMOVE, wParam, lParam);
            break;
        case WM_LBUTTONDOWN: onLButtonDown(mouseKeys(wParam), mouseX(lParam), mouseY(lParam)); break;
        case WM_LBUTTONUP: onLButtonUp(mouseKeys(wParam), mouseX(lParam), mouseY(lParam)); break;
        case WM_LBUTTONDBLCLK: onLButtonDblClk(mouseKeys(wParam), mouseX(lParam), mouseY(lParam)); break;
        case WM_RBUTTONDOWN: onRButtonDown(mouseKeys(wParam), mouseX(lParam), mouseY(lParam)); break;
        case WM_RBUTTONUP: onRButtonUp(mouseKeys(wParam), mouseX(lParam), mouseY(lParam)); break;
        case WM_RBUTTONDBLCLK: onRButtonDblClk(mouseKeys(wParam), mouseX(lParam), mouseY(lParam)); break;
        case WM_MOUSEWHEEL:
            if (onMouseWheel(mouseKeys(wParam), static_cast<int16_t>(HIWORD(wParam)), mouseX(lParam), mouseY(lParam))) {
                handled = 1;
                result = 0;
            }
            break;
        case WM_SIZING:
            onSizing(static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
            break;
        case WM_MOUSEHOVER:
            onMouseHover(static_cast<int>(wParam));
            break;
        case WM_MOUSELEAVE:
            onMouseLeave();
            break;
        case KIVM_OBSERVED: {
            auto* observation = reinterpret_cast<SObservation*>(lParam);
            onObservedMessage(observation->source, observation->message, static_cast<int>(observation->wParam),
                              static_cast<int>(observation->lParam), observation->userValue);
            break;
        }
        default:
            break;
        }
    }
    // A message without a handle (a key passed up from a child) keeps the answer of its handler:
    // the child's own default handling then runs for a key nobody took (F1 becomes WM_HELP).
    if (!handled && window)
        result = DefWindowProc(window, message, wParam, lParam);
    application.deliverObservedMessage(window, message, wParam, lParam);
    return result;
}

void SWindow::handleDestroy()
{
    if (this == application.mainWindow)
        error.showLog();
    modalState &= ~MODAL_RUNNING;
    application.unregisterWindow(this);
    if (application.mainWindow && application.mainWindow->handle == handle)
        PostQuitMessage(0);
}

void SWindow::handlePaint()
{
    device.window = handle;
    device.beginPaint(nullptr);
    onPaintBackground(&device);
    onPaint(&device);
    device.endPaint();
}

void SWindow::handleEraseBackground(WPARAM wParam, LPARAM lParam, int& handled, LRESULT& result)
{
    if (device.noFlicker) {
        handled = 1;
        result = 1;
        return;
    }
    device.hdc = reinterpret_cast<HDC>(wParam);
    int answer = onEraseBackground(&device);
    device.hdc = nullptr;
    if (answer)
        sendToChildren(WM_ERASEBKGND, wParam, lParam);
    handled = answer;
    result = answer;
}

void SWindow::handleNotify(WPARAM wParam, LPARAM lParam, int& handled, LRESULT& result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (tooltip)
        result = tooltip->onNotify(handle, WM_NOTIFY, wParam, lParam, handled, result);
    if (header->code == TTN_GETDISPINFO) {
        if (const char* text = getToolTipText()) {
            reinterpret_cast<NMTTDISPINFO*>(lParam)->lpszText = const_cast<char*>(text);
            result = 1;
        }
    }
    if (header->code == TTN_GETDISPINFO || header->code == TTN_SHOW || header->code == TTN_POP)
        result = onToolTipNotify(static_cast<int>(header->code), header);
    if (!controlFlag)
        result = SendMessage(header->hwndFrom, KIVM_NOTIFY, wParam, lParam);
    if (result == 0)
        result = onNotify(static_cast<int>(wParam), header->hwndFrom, static_cast<int>(header->code), header);
    if (result)
        handled = 1;
}

void SWindow::handleKeyDown(WPARAM wParam, LPARAM lParam, int& handled, LRESULT& result)
{
    int character = characterOfKey(wParam);
    int scanCode = static_cast<int8_t>((lParam >> 16) & 0xFF);
    int firstPress = (lParam & (1 << 30)) ? 0 : 1;
    bool taken = onKeyDown(character, scanCode, static_cast<int>(wParam), firstPress) != 0;
    // An unhandled key travels up: the parent treats a message without a handle as its own.
    if (!taken && parent)
        taken = parent->wndProc(nullptr, WM_KEYDOWN, wParam, lParam, handled, result) == 0;
    result = 1;
    if (taken) {
        handled = 1;
        result = 0;
    }
}

// The handlers do nothing unless a subclass gives them a body.
int SWindow::onKeyDown(int, int, int, int) { return 0; }
void SWindow::onLButtonDown(int, int, int) {}
void SWindow::onPaint(SDevice*) {}
void SWindow::onCreate(CREATESTRUCT*) {}
void SWindow::onCommand(int, HWND, int) {}
void SWindow::onInitWindow() {}
void SWindow::onMouseMove(int, int, int) {}
void SWindow::onTimer(int) {}
int SWindow::onClose() { return 1; }
void SWindow::onPaintBackground(SDevice* paintDevice)
{
    backgroundImage.draw(paintDevice->hdc, handle);
}
int SWindow::onNotify(int, HWND, int, NMHDR*) { return 0; }
int SWindow::onEraseBackground(SDevice*) { return 0; }
void SWindow::onLButtonUp(int, int, int) {}
void SWindow::onMouseLeave() {}
void SWindow::onMouseHover(int) {}
void SWindow::onLButtonDblClk(int, int, int) {}
void SWindow::onPreCreateWindow() {}
void SWindow::onObservedMessage(HWND, int, int, int, int) {}
void SWindow::onRButtonUp(int, int, int) {}
void SWindow::onRButtonDown(int, int, int) {}
void SWindow::onRButtonDblClk(int, int, int) {}
void SWindow::onSetFocus(HWND) {}
void SWindow::onSize(int, int, int) {}
void SWindow::onSizing(int, RECT*) {}
void SWindow::onVScroll() {}
int SWindow::onHelp(HELPINFO*) { return 0; }
void SWindow::onHScroll() {}
int SWindow::onChar(int, int, int, int) { return 0; }
int SWindow::onToolTipNotify(int, NMHDR*) { return 0; }
const char* SWindow::getToolTipText() { return nullptr; }
int SWindow::onMouseWheel(int, int, int, int) { return 0; }
int SWindow::onContextMenu(int, int) { return 0; }
void SWindow::onShow() {}
void SWindow::onHide() {}
