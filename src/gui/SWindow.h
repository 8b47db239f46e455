// Base of every window, dialog and control: its design before creation, creation, modal runs,
// lifetime, and the message procedure that turns messages into virtual handlers.
#pragma once

#include <cstdint>

#include "KIV_UTIL/SPointerList.h"
#include "KIV_UTIL/SPoint.h"
#include "KIV_UTIL/SRect.h"
#include "KIV_UTIL/SSize.h"
#include "KIV_UTIL/SString.h"
#include "gui/SAnchor.h"
#include "gui/SDevice.h"
#include "gui/SImage.h"
#include "gui/SScroll.h"
#include "gui/SToolTip.h"
#include "platform/Window.h"

class SWindow;

// A handler that a subclass registers for a message (frame windows dispatch them).
struct SMessageMapEntry {
    UINT message;
    int controlId;  // low word of wParam to match; 0 = any
    int code;       // notification code to match; 0 = any
    SWindow* object;
    void (SWindow::*member)();
};

// Bits of the modal state.
constexpr int MODAL_RUNNING = 1;
constexpr int MODAL_MODAL = 2;
constexpr int MODAL_PARENT_DISABLED = 4;
constexpr int MODAL_PARENT_HIDDEN = 8;

class SWindow {
public:
    SWindow();
    SWindow(const SWindow&) = delete;
    SWindow& operator=(const SWindow&) = delete;

    virtual int create(SWindow* parent);
    virtual int messageBox(const SString& text, const SString& caption, int type);
    virtual void setWindowText(const SString& text);
    virtual int close();
    virtual int showModal(int hideParent);
    virtual void onParentSize(const SSize& parentClientSize);
    virtual LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result);
    virtual SSize getClientSize();
    virtual int translateAccelerator(HWND target, UINT message, WPARAM wParam, LPARAM lParam);
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SWindow"; }
    virtual ~SWindow();
    virtual int onKeyDown(int character, int scanCode, int virtualKey, int firstPress);
    virtual void onLButtonDown(int keys, int x, int y);
    virtual void onPaint(SDevice* device);
    virtual void setDefaults();
    virtual void onCreate(CREATESTRUCT* create);
    virtual void onCommand(int id, HWND control, int notifyCode);
    virtual void onInitWindow();
    virtual void onMouseMove(int keys, int x, int y);
    virtual void onTimer(int time);
    virtual int onClose();
    virtual void onPaintBackground(SDevice* device);
    virtual int onNotify(int id, HWND from, int code, NMHDR* header);
    virtual int onEraseBackground(SDevice* device);
    virtual void onLButtonUp(int keys, int x, int y);
    virtual void onMouseLeave();
    virtual void onMouseHover(int keys);
    virtual void onLButtonDblClk(int keys, int x, int y);
    virtual void onPreCreateWindow();
    virtual void onObservedMessage(HWND source, int message, int wParam, int lParam, int userValue);
    virtual void onRButtonUp(int keys, int x, int y);
    virtual void onRButtonDown(int keys, int x, int y);
    virtual void onRButtonDblClk(int keys, int x, int y);
    virtual void onSetFocus(HWND previous);
    virtual void onSize(int type, int width, int height);
    virtual void onSizing(int edge, RECT* rect);
    virtual void onVScroll();
    virtual int onHelp(HELPINFO* help);
    virtual void onHScroll();
    virtual int onChar(int character, int scanCode, int code, int repeat);
    virtual int onToolTipNotify(int code, NMHDR* header);
    virtual const char* getToolTipText();
    virtual int createWindow(SWindow* parent);
    virtual int onMouseWheel(int keys, int delta, int x, int y);
    virtual int onContextMenu(int x, int y);
    virtual void onShow();
    virtual void onHide();

    SWindow* getParent() const { return parent; }
    int isCreated() const { return created; }
    int isControl() const { return controlFlag; }
    void setParent(SWindow* newParent);
    DWORD getStyle() const;
    void setStyle(DWORD newStyle);
    int hasFocus() const;
    void setFocus();
    int isWindow() const;
    int isEnabled() const;
    int enable(int on);
    int disable(int on) { return enable(!on); }
    void show(int showCommand);
    void hide() { show(SW_HIDE); }
    void bringToTop();
    SRect getClientRect();
    SRect getInnerClientRect();
    SSize getInnerClientSize();
    SRect getWindowRect(int screen);
    int setWindowRect(const SRect& rect, int repaint);
    int setWindowRect(int x, int y, int width, int height, int repaint);
    SPoint clientToScreen(const SPoint& point) const;
    SPoint screenToClient(const SPoint& point) const;
    SString getWindowText();
    int getTextLength();
    LRESULT sendMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void sendToChildren(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT callWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void invalidate();
    void invalidate(const SRect& rect);
    int trackMouse(int leave, int hover);
    HCURSOR setCursor(int newCursorId);
    void setWaitCursor(int on);
    void enableTimer(int on) { timerEnabled = on ? 1 : 0; }
    int setBackgroundImage(const SString& resourceName, int stretch);
    int addToolTip(const SString& text, const SString& title, int icon, int maxWidth, int balloon);
    int addTrackingToolTip(const SString& text, const SString& title, int icon, int maxWidth, int balloon);

    HWND handle = nullptr;
    SString windowClassName;
    DWORD style = WS_OVERLAPPEDWINDOW;
    SRect designedRect;
    SString title;
    int controlId = 0;
    DWORD exStyle = 0;
    SDevice device;
    SPointerList messageMap;  // SMessageMapEntry, owned
    SToolTip* tooltip = nullptr;  // owned
    SScroll scroll;
    SRect barMargins;         // x = left, y = top, width = right, height = bottom
    int scrollFixedFlags = 0;
    WNDCLASSEX classDescription{};
    uint8_t initPending = 1;
    uint8_t timerEnabled = 1;
    SImage backgroundImage;
    int modalState = 0;
    int exitCode = 0;
    SWindow* parent = nullptr;
    int created = 0;
    SAnchor anchor;
    SSize minTrackSize;
    int controlFlag = 0;
    HCURSOR cursor = nullptr;
    int waitCount = 0;
    int positioningActive = 0;
    int cursorId = IDC_ARROW;
    HCURSOR waitCursor = nullptr;

private:
    // The message procedure's parts, one per kind of message.
    void handleKeyDown(WPARAM wParam, LPARAM lParam, int& handled, LRESULT& result);
    void handleNotify(WPARAM wParam, LPARAM lParam, int& handled, LRESULT& result);
    void handleEraseBackground(WPARAM wParam, LPARAM lParam, int& handled, LRESULT& result);
    void handlePaint();
    void handleDestroy();
    int makeToolTip(const SString& text, const SString& title, int icon, int maxWidth, int balloon, int tracking);
};
