// The stream splitter's receiver base.
#include "StreamReceiver/Receiver.h"

int Receiver::getLength(int id, int& length, int& type)
{
    if (id != connectionId)
        return 0;
    length = dataLength;
    type = lengthType;
    return 1;
}

int Receiver::accepts(int id)
{
    return id == connectionId ? 1 : 0;
}

void Receiver::onData(SMem&, int, int, int) {}

void Receiver::setId(int id, int length, int type)
{
    connectionId = id;
    dataLength = length;
    lengthType = type;
}
