// A receiver that keeps what it gets in a ring buffer for the user-interface thread.
#pragma once

#include "KIV_SYSTEM/SRingBuffer.h"
#include "StreamReceiver/Receiver.h"

// The reader thread puts, the user-interface thread takes: the ring buffer locks each
// operation itself. A full ring drops its oldest byte and counts it.
class ReceiverBuffered : public Receiver {
public:
    ReceiverBuffered();
    const char* className() const override { return "ReceiverBuffered"; }
    void onData(SMem& data, int length, int id, int user) override;

    // Room for frames frames of the data length; empties the ring.
    void setBufferSize(int frames);

    SRingBuffer buffer;
};
