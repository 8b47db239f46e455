// A warning of a fuse byte, read from a FuseWarning entry of the MCU database.
#include "AVR_Fuses/FuseWarning.h"

FuseWarning::FuseWarning() = default;

FuseWarning::~FuseWarning() = default;

void FuseWarning::init(const SString& entry)
{
    SString rest = entry;
    rest.cutToken(",");
    mask = static_cast<unsigned char>(rest.cutToken(",").toInt());
    value = static_cast<unsigned char>(rest.cutToken(",").toInt());
    text = rest;
}
