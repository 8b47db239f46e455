// The test centre's board connection whose received bytes land in a ring, numbered by their arrival.
#pragma once

#include <atomic>

#include "StreamReceiver/ReceiverBuffered.h"
#include "device/SAvrBoard.h"

// Threads: onData runs on the serial port's reader thread, with the splitter's lock held;
// everything else on the user-interface thread. They meet at the ring (its own lock, one per
// operation) and at the dropped-count snapshot (an atomic). clear runs only while no receiver
// is connected.
//
// Byte numbers count every byte received since the last clear, in 64 bits (a line at 500000 Bd
// passes 2^31 bytes in twelve hours); the bytes numbered dropped .. dropped + held - 1 are
// available.
class InputBuffer : public ReceiverBuffered, public SAvrBoard {
public:
    InputBuffer();
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "InputBuffer"; }
    ~InputBuffer() override;

    void onData(SMem& data, int length, int id, int user) override;

    // Room for bytes bytes, emptied; the board's splitter hands every byte on unframed from now on.
    void setBufferSize(int bytes);
    void clear();
    // clear, then the receiver hears the board's byte stream; 1.
    int connect();
    // No byte arrives any more once this returns (the splitter's lock); 1. The board's own
    // disconnect is SAvrBoard::disconnect.
    int disconnect();
    int getCount();
    // The byte numbered index: index, or -1 with byte untouched when it is gone or not yet come.
    long long getByteAt(long long index, unsigned char& byte);
    // The ring's dropped count as it stood after the last received block.
    long long getDroppedCount() const { return droppedSnapshot.load(); }

private:
    std::atomic<long long> droppedSnapshot{0};
};
