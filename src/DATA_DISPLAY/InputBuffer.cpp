// The receive buffer: the ring of received bytes behind the board connection's stream splitter.
#include "DATA_DISPLAY/InputBuffer.h"

InputBuffer::InputBuffer() = default;

// The port's reader thread must not reach the receiver once its parts are gone.
InputBuffer::~InputBuffer()
{
    serialPort.disconnectAll();
}

void InputBuffer::onData(SMem& data, int length, int id, int user)
{
    ReceiverBuffered::onData(data, length, id, user);
    droppedSnapshot = buffer.getOverwriteCount();
}

void InputBuffer::setBufferSize(int bytes)
{
    ReceiverBuffered::setBufferSize(bytes);
    serialPort.setRawMode(1);
}

void InputBuffer::clear()
{
    buffer.clear();
    droppedSnapshot = 0;
}

int InputBuffer::connect()
{
    clear();
    connectReceiver(this, 0);
    return 1;
}

int InputBuffer::disconnect()
{
    serialPort.disconnectAll();
    return 1;
}

int InputBuffer::getCount()
{
    return buffer.getCount();
}

long long InputBuffer::getByteAt(long long index, unsigned char& byte)
{
    return buffer.peekNumbered(index, &byte) ? index : -1;
}
