// Entry point of Telbo Pendrix: the application object starts the program and runs the message loop.
#include "gui/SApplication.h"
#include "platform/UiThread.h"

int main()
{
    platform::initUiThread();
    if (!application.init(nullptr, nullptr))
        return 0;
    return application.run();
}
