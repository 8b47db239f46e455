// The options of one fuse or lock byte, in the order of their TEXTn elements.
#pragma once

#include "AVR_Fuses/FuseConfig.h"
#include "KIV_UTIL/TypedList.h"

class ConfigList : public TypedList<FuseConfig> {
public:
    ConfigList();
    ~ConfigList() override;
    const char* className() const override { return "ConfigList"; }
};
