// Synchronous delivery of events on the sending thread.
#include "KIV_EVENT/SEventManager.h"

#include "KIV_EVENT/SEvent.h"
#include "KIV_EVENT/SEventHandler.h"
#include "KIV_SYSTEM/SDebug.h"

SEventManager::SEventManager() = default;

const char* SEventManager::getClassName() const
{
    return className();
}

const char* SEventManager::className() const
{
    return "SEventManager";
}

SEventManager::~SEventManager() = default;

int SEventManager::addHandler(SEventHandler* handler)
{
    return handlers.add(handler);
}

int SEventManager::sendEvent(SEvent* event)
{
    if (event->async) {
        // Asynchronous delivery does not exist: nobody received the event, so it is not reported as taken.
        debug.print("TODO: asyncron Event !!!!!!!!!!!!!!");
        return 0;
    }
    if (managerId != 0 && managerId != event->eventClass)
        return 0;
    int result = 0;
    for (int i = 0; i < handlers.getCount() && result == 0; ++i)
        result = handlers.getAt(i)->onEvent(event);
    return result;
}
