// A receiver on the event bus.
#pragma once

class SEvent;

class SEventHandler {
public:
    SEventHandler();
    virtual int noOp();
    virtual const char* getClassName() const;
    virtual const char* className() const;
    virtual ~SEventHandler();

    // Non-zero when this receiver took the event; it then writes its answer into the event.
    virtual int onEvent(SEvent* event);
};
