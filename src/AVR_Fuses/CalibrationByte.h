// One oscillator calibration byte of the controller: its label and the value read from the chip.
#pragma once

#include "KIV_UTIL/SString.h"

class CalibrationByte {
public:
    CalibrationByte();
    CalibrationByte(const CalibrationByte&) = delete;
    CalibrationByte& operator=(const CalibrationByte&) = delete;
    virtual ~CalibrationByte();

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "CalibrationByte"; }

    SString label;
    unsigned char readValue = 0;  // as last read from the chip
    unsigned char value = 0;      // as shown
};
