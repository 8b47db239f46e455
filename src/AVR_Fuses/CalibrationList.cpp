// The oscillator calibration bytes of the controller.
#include "AVR_Fuses/CalibrationList.h"

CalibrationList::CalibrationList() = default;

CalibrationList::~CalibrationList() = default;
