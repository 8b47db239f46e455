// A warning of a fuse byte: the setting (bits of mask equal to value) that can lock ISP out.
#pragma once

#include "KIV_UTIL/SString.h"

class FuseWarning {
public:
    FuseWarning();
    FuseWarning(const FuseWarning&) = delete;
    FuseWarning& operator=(const FuseWarning&) = delete;
    virtual ~FuseWarning();

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "FuseWarning"; }

    // Reads "byte,mask,value,text"; the text may hold commas, a missing field reads as 0 or "".
    void init(const SString& entry);

    unsigned char mask = 0;
    unsigned char value = 0;
    SString text;
};
