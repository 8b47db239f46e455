// The oscillator calibration bytes of the controller, in the order of its OscCal entries.
#pragma once

#include "AVR_Fuses/CalibrationByte.h"
#include "KIV_UTIL/TypedList.h"

class CalibrationList : public TypedList<CalibrationByte> {
public:
    CalibrationList();
    ~CalibrationList() override;
    const char* className() const override { return "CalibrationList"; }
};
