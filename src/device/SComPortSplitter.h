// A serial port whose reader thread feeds every received byte into its stream splitter.
#pragma once

#include "StreamReceiver/SStreamSplitter.h"
#include "device/SComPort.h"

// The splitter and its receivers run on the port's reader thread, before the byte enters
// the receive buffer; the port's own reads keep working.
class SComPortSplitter : public SComPort, public SStreamSplitter {
public:
    SComPortSplitter() = default;
    int onByte(int byte) override;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "SComPortSplitter"; }
    // Closes the port first, so that the reader thread never feeds a destroyed splitter.
    ~SComPortSplitter() override;
};
