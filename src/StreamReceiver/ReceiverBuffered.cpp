// The buffering receiver of the stream splitter.
#include "StreamReceiver/ReceiverBuffered.h"

#include <algorithm>

ReceiverBuffered::ReceiverBuffered()
{
    buffer.setSize(100);
}

void ReceiverBuffered::onData(SMem& data, int length, int, int)
{
    buffer.put(data.getBuffer(), std::min(length, data.getSize()));
}

void ReceiverBuffered::setBufferSize(int frames)
{
    buffer.setSize(frames * dataLength);
}
