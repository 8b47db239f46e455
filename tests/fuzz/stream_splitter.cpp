// Fuzz harness: random bytes through the stream splitter with receivers of every length type and the start byte in use or not.
#include <cstddef>
#include <cstdint>

#include "KIV_SYSTEM/SMem.h"
#include "StreamReceiver/ReceiverBuffered.h"
#include "StreamReceiver/SStreamSplitter.h"

namespace {

// Reads every byte it is given, so that a length past the frame buffer shows.
class Checking : public Receiver {
public:
    Checking(int id, int length, int type) { setId(id, length, type); }
    void onData(SMem& data, int length, int, int) override
    {
        if (length > data.getSize() || length > SStreamSplitter::maxFrameLength)
            __builtin_trap();
        for (int i = 0; i < length; i++)
            sum += data.getAt(i);
    }
    int sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    SStreamSplitter splitter;
    splitter.setUseStartByte(data[0] & 1);
    Checking fixed(1, 3, 0), short16(2, 0, -2), long32(3, 0, -4);
    ReceiverBuffered raw;
    splitter.connect(&fixed, 0);
    splitter.connect(&short16, 0);
    splitter.connect(&long32, 0);
    splitter.connect(&raw, 0);
    for (size_t i = 1; i < size; i++) {
        if (data[i] == 0xEE)
            splitter.setRawMode(!splitter.setRawMode(0));
        splitter.onStreamData(data[i]);
    }
    return 0;
}
