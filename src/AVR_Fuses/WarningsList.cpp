// The warnings of one fuse byte.
#include "AVR_Fuses/WarningsList.h"

WarningsList::WarningsList() = default;

WarningsList::~WarningsList() = default;
