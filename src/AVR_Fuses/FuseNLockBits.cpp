// The fuse and lock-bit page.
#include "AVR_Fuses/FuseNLockBits.h"

FuseNLockBits::FuseNLockBits()
{
    windowClassName = "FuseNLockBits";
}

int FuseNLockBits::init()
{
    errorText = "Der Fuse-Editor ist in dieser Fassung noch nicht enthalten.";
    return 0;
}
