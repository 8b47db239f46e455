// The receivers of a dispatcher, in registration order; the receivers themselves are not owned.
#pragma once

#include "KIV_UTIL/TypedList.h"

class SEventHandler;

class SEventHandlerList : public TypedList<SEventHandler*> {
public:
    const char* className() const override;
};
