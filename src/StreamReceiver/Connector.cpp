// A receiver registration of the stream splitter.
#include "StreamReceiver/Connector.h"

#include <cstdint>

#include "KIV_SYSTEM/SDebug.h"

Connector::Connector() : receiver(nullptr), user(0) {}

Connector::Connector(Receiver* receiver_, int user_) : receiver(receiver_), user(user_)
{
    debug.printf("Connector::Connector(..) new Connector(%08X)",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(receiver)));
}
