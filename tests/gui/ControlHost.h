// A parent window for the control tests: it passes owner drawing and colour requests on to its
// controls as a frame window does, and records the commands, notifications and keys it hears.
#pragma once

#include <vector>

#include "gui/PrivateMessages.h"
#include "gui/SWindow.h"
#include "platform/OwnerDraw.h"

class ControlHost : public SWindow {
public:
    ControlHost()
    {
        style = WS_POPUP | WS_VISIBLE;
        designedRect.set(60, 60, 400, 300, 0);
    }
    const char* className() const override { return "ControlHost"; }
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override
    {
        if (window == handle && message == WM_DRAWITEM) {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            return SendMessage(item->hwndItem, KIVM_DRAWITEM, wParam, lParam);
        }
        if (window == handle && message >= WM_CTLCOLOREDIT && message <= WM_CTLCOLORSTATIC) {
            if (LRESULT brush = SendMessage(reinterpret_cast<HWND>(lParam), KIVM_CTLCOLOR, wParam, lParam))
                return brush;
        }
        return SWindow::wndProc(window, message, wParam, lParam, handled, result);
    }
    void onCommand(int id, HWND control, int code) override { commands.push_back(Heard{id, control, code}); }
    int onNotify(int id, HWND from, int code, NMHDR*) override
    {
        notifications.push_back(Heard{id, from, code});
        return 0;
    }
    int onKeyDown(int, int, int virtualKey, int) override
    {
        keys.push_back(virtualKey);
        return 1;
    }
    bool heardCommand(int id, int code) const
    {
        for (const Heard& h : commands) {
            if (h.id == id && h.code == code)
                return true;
        }
        return false;
    }

    struct Heard {
        int id;
        HWND from;
        int code;
    };
    std::vector<Heard> commands;
    std::vector<Heard> notifications;
    std::vector<int> keys;
};
