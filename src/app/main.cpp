// Entry point of Telbo Pendrix: the main window as the last global object, the application's start and its message loop.
#include "app/MainWnd.h"
#include "gui/SApplication.h"
#include "platform/UiThread.h"

// Built after every other global object (the debug channel is the one before it) and destroyed first.
MainWnd mainWnd __attribute__((init_priority(112)));

int main()
{
    platform::initUiThread();
    if (!application.init(nullptr, nullptr))
        return 0;
    return application.run();
}
