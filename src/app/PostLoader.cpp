// The MCU database loader thread.
#include "app/PostLoader.h"

int PostLoader::load()
{
    if (isRunning() || database.isLoaded())
        return 0;
    return start();
}

void PostLoader::onWorkThread()
{
    setPriority(THREAD_PRIORITY_BELOW_NORMAL);
    database.init();
}
