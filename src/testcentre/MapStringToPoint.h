// Connector names of the board picture and their pixel positions, in file order.
#pragma once

#include "KIV_UTIL/SMap.h"
#include "KIV_UTIL/SPoint.h"
#include "KIV_UTIL/SString.h"

// Keys are compared case-sensitively and whole; a missing key or a bad index gives (-1, -1).
class MapStringToPoint : public SMap<SString, SPoint> {
public:
    MapStringToPoint() { defaultValue = SPoint(-1, -1); }
    const char* className() const override { return "MapStringToPoint"; }
    ~MapStringToPoint() override = default;
};
