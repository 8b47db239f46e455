// One oscillator calibration byte of the controller.
#include "AVR_Fuses/CalibrationByte.h"

CalibrationByte::CalibrationByte() = default;

CalibrationByte::~CalibrationByte() = default;
