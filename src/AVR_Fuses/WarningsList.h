// The warnings of one fuse byte.
#pragma once

#include "AVR_Fuses/FuseWarning.h"
#include "KIV_UTIL/TypedList.h"

class WarningsList : public TypedList<FuseWarning> {
public:
    WarningsList();
    ~WarningsList() override;
    const char* className() const override { return "WarningsList"; }
};
