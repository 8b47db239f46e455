// Shared by the window tests: window classes made from a procedure, and waits with a deadline.
#pragma once

#include <functional>

#include "platform/Window.h"
#include "support/WaitUntil.h"

namespace platformtest {

// Registers a window class of that name with the procedure and, when given, the cursor.
inline void registerClass(const char* name, WNDPROC proc, HCURSOR cursor = nullptr)
{
    WNDCLASSEX windowClass{};
    windowClass.lpfnWndProc = proc;
    windowClass.lpszClassName = name;
    windowClass.hCursor = cursor;
    RegisterClassEx(&windowClass);
}

// Waits up to ten seconds until the condition holds, keeping the main context going.
inline bool eventually(const std::function<bool()>& condition)
{
    return testsupport::waitUntil(condition, 10000);
}

}  // namespace platformtest
