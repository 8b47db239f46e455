// One option of a fuse or lock byte: the bits it sets, their values and its description.
#pragma once

#include "KIV_UTIL/SString.h"

class SXmlTag;

class FuseConfig {
public:
    FuseConfig();
    FuseConfig(const FuseConfig&) = delete;
    FuseConfig& operator=(const FuseConfig&) = delete;
    virtual ~FuseConfig();

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "FuseConfig"; }

    // Reads MASK, VALUE and TEXT of a TEXTn element; the text loses a bracketed part and a
    // trailing ";". Always 1.
    int init(SXmlTag* textTag);

    unsigned char mask = 0xFF;
    unsigned char value = 0xFF;
    SString text;
};
