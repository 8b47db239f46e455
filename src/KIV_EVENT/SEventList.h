// A list of events that belong to their senders.
#pragma once

#include "KIV_UTIL/TypedList.h"

class SEvent;

class SEventList : public TypedList<SEvent*> {
public:
    const char* className() const override;
};
