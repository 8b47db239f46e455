// The MCU database loader thread.
#include "app/PostLoader.h"

#include "TELBO_UTILS/AvrMcuXml.h"

int PostLoader::load()
{
    if (isRunning() || avrMcuXml.isLoaded())
        return 0;
    return start();
}

void PostLoader::onWorkThread()
{
    setPriority(THREAD_PRIORITY_BELOW_NORMAL);
    avrMcuXml.init();
}
