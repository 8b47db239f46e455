// The event record.
#include "KIV_EVENT/SEvent.h"

SEvent::SEvent() = default;

const char* SEvent::getClassName() const
{
    return className();
}

const char* SEvent::className() const
{
    return "SEvent";
}

SEvent::~SEvent() = default;
