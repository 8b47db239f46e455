// An event dispatcher: offers an event to its receivers in registration order until one takes it.
#pragma once

#include "KIV_EVENT/SEventHandlerList.h"
#include "KIV_EVENT/SEventList.h"

class SEvent;
class SEventHandler;

class SEventManager {
public:
    SEventManager();
    virtual const char* getClassName() const;
    virtual const char* className() const;
    virtual ~SEventManager();

    // The handler must outlive the dispatcher; one added twice is called twice.
    int addHandler(SEventHandler* handler);
    // The taking receiver's result; 0 when nobody took the event.
    int sendEvent(SEvent* event);

protected:
    int managerId = 0;  // 0: events of every class; otherwise only those of this class
    SEventHandlerList handlers;
    SEventList queue;  // kept for asynchronous events, which are not delivered
};
