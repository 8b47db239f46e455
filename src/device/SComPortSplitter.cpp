// The serial port that feeds its stream splitter.
#include "device/SComPortSplitter.h"

int SComPortSplitter::onByte(int byte)
{
    onStreamData(byte & 0xFF);
    return byte;
}

SComPortSplitter::~SComPortSplitter()
{
    close(0);
}
