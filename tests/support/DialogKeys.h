// Answers modal dialogs with real keys while their own loop runs: queued steps run one per timer
// tick, each tried again until it holds. A step may pump messages (a click waits for the
// server): a tick that comes meanwhile waits for the next.
#pragma once

// Xlib's macros clash with gtest's names: include this after gtest.
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/XInput.h"

class DialogKeys {
public:
    DialogKeys()
    {
        current = this;
        timer = SetTimer(nullptr, 0, 20, tick);
    }
    ~DialogKeys()
    {
        KillTimer(nullptr, timer);
        current = nullptr;
    }
    DialogKeys(const DialogKeys&) = delete;
    DialogKeys& operator=(const DialogKeys&) = delete;

    // Once the dialog titled title has the focus and the pointer rests on it: the keys (each with
    // its modifier or 0), the text typed, then Return until the dialog has gone.
    void answer(const std::string& title, std::initializer_list<std::pair<KeySym, KeySym>> keys,
                const std::string& text, bool enter = true)
    {
        steps.push_back([title] { return xinput::shownWindowTitled(title, true) && xinput::restPointerOn(title); });
        for (auto [key, modifier] : keys)
            steps.push_back([key, modifier] {
                xinput::press(key, modifier);
                return true;
            });
        for (KeySym sym : xinput::symbolsOf(text))
            steps.push_back([sym] {
                xinput::typeSymbol(sym);
                return true;
            });
        if (enter)
            pressReturnUntil([title] { return !xinput::shownWindowTitled(title, false); });
    }

    // A file chooser may still be reading the folder typed into it: Return now and then until
    // done() holds.
    void pressReturnUntil(std::function<bool()> done)
    {
        steps.push_back([done, tick = 0]() mutable {
            if (done())
                return true;
            if (tick++ % 25 == 0) {
                xinput::press(XK_Return);
            }
            return false;
        });
    }

    // Once the menu is open (opened() holds), its entry item (counted from 0) by the arrow keys and Return.
    void chooseMenuEntry(std::function<bool()> opened, int item)
    {
        steps.push_back(std::move(opened));
        for (int i = 0; i <= item; ++i)
            steps.push_back([] {
                xinput::press(XK_Down);
                return true;
            });
        steps.push_back([] {
            xinput::press(XK_Return);
            return true;
        });
    }

    // A step of its own, tried at each tick until it holds.
    void then(std::function<bool()> step) { steps.push_back(std::move(step)); }

    // Every queued step has run.
    bool done() const { return next == steps.size(); }

private:
    static void tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (!current || current->running || current->next >= current->steps.size())
            return;
        DialogKeys* keys = current;
        keys->running = true;
        if (keys->steps[keys->next]())
            ++keys->next;
        keys->running = false;
    }

    static inline DialogKeys* current = nullptr;
    std::vector<std::function<bool()>> steps;
    size_t next = 0;
    bool running = false;
    UINT_PTR timer = 0;
};
