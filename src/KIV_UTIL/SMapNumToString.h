// Number-to-text map, such as tooltip texts by button id.
#pragma once

#include "KIV_UTIL/SMap.h"

class SMapNumToString : public SMap<int, SString> {
public:
    SMapNumToString();
    ~SMapNumToString() override;

    const char* className() const override;
};
