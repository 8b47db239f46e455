// The buffering receiver of the stream splitter.
#include "StreamReceiver/ReceiverBuffered.h"

ReceiverBuffered::ReceiverBuffered()
{
    buffer.setSize(100);
}

void ReceiverBuffered::onData(SMem& data, int length, int, int)
{
    for (int i = 0; i < length; i++)
        buffer.put(static_cast<char>(data.getAt(i)));
}

void ReceiverBuffered::setBufferSize(int frames)
{
    buffer.setSize(frames * dataLength);
}
