// Shared by the window-framework tests: the misuse log as its closing box shows it, and a plain window.
#pragma once

#include <string>
#include <utility>

#include "KIV_UTIL/SError.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

// The misuse log as the closing box would show it; the boxes after it go to then.
inline std::string misuseLog(MessageBoxPresenter then = nullptr)
{
    std::string text;
    setMessageBoxPresenter([&](const MessageBoxRequest& request) {
        text = request.text;
        return IDOK;
    });
    error.showLog();
    setMessageBoxPresenter(std::move(then));
    return text;
}

// A top-level window whose class, registered under className, leaves every message to DefWindowProc.
inline HWND plainWindow(const char* className, const char* title, int width, int height)
{
    WNDCLASSEX windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = className;
    RegisterClassEx(&windowClass);
    return CreateWindowEx(0, className, title, WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr, nullptr,
                          nullptr);
}
