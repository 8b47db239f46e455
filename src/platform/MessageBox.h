// Modal message boxes: a GTK dialog on the user-interface thread, handed to it from other threads.
#pragma once

#include <functional>
#include <string>

#include "platform/WinTypes.h"

struct MessageBoxRequest {
    HWND owner;
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
    UINT type;
};

// Shows the box and returns the answer (IDOK, IDYES, ...). Called from any thread.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// Replaces what shows the boxes (tests answer without a dialog); an empty function restores the dialog.
using MessageBoxPresenter = std::function<int(const MessageBoxRequest&)>;
void setMessageBoxPresenter(MessageBoxPresenter presenter);
