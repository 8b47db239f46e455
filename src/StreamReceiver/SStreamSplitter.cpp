// The stream splitter's frame machine and receiver list.
#include "StreamReceiver/SStreamSplitter.h"

#include <cstdint>
#include <cstring>

#include "KIV_SYSTEM/SDebug.h"
#include "StreamReceiver/Receiver.h"

SStreamSplitter::SStreamSplitter()
{
    resetFrame();
}

SStreamSplitter::~SStreamSplitter() = default;

void SStreamSplitter::resetFrame()
{
    frameBuffer.setSize(5);
    byteBuffer.setSize(1);
    waiting = useStartByte;
    readingId = true;
    currentId = 0;
}

void SStreamSplitter::finishFrame()
{
    position = -1;
    currentId = 0;
    waiting = useStartByte;
    readingId = true;
    idBytesReceived = 0;
}

int SStreamSplitter::onFrame(SMem&, int&, int&)
{
    return 0;
}

void SStreamSplitter::onStreamData(int byte)
{
    std::lock_guard<std::mutex> guard(lock);
    stepLocked(byte & 0xFF);
}

void SStreamSplitter::deliverFrame()
{
    int length = currentDataLength;
    int id = currentId;
    if (onFrame(frameBuffer, length, id) == 1)
        return;
    for (int i = 0; i < connectors.getCount(); i++) {
        Connector& c = connectors.getAt(i);
        if (c.receiver && c.receiver->accepts(id) == 1)
            c.receiver->onData(frameBuffer, length, id, c.user);
    }
}

void SStreamSplitter::stepLocked(int byte)
{
    if (suspended.load())
        return;
    bool usedUp = false;
    if (waiting) {
        if (byte == startByte) {
            waiting = 0;
            readingId = true;
            idBytesReceived = 0;
            currentId = 0;
        }
        usedUp = true;
    } else if (readingId) {
        currentId |= byte << (8 * idBytesReceived);
        if (++idBytesReceived == idByteCount) {
            readingId = false;
            idBytesReceived = 0;
            currentDataLength = -1;
            position = -1;
        }
        usedUp = true;
    }

    if (!rawMode && !usedUp) {
        bool takeByte = true;
        if (position == -1) {
            bool found = false;
            for (int i = 0; i < connectors.getCount() && !found; i++) {
                Connector& c = connectors.getAt(i);
                int length = 0, type = 0;
                if (c.receiver && c.receiver->getLength(currentId, length, type) == 1) {
                    found = true;
                    currentLengthType = type;
                    currentDataLength = type == 0 ? length : 0;
                }
            }
            position = 0;
            if (found) {
                debug.printf("SStreamSplitter::onStreamData(..) currentDataLengthType=%d, currentDataLength=%d",
                             currentLengthType, currentDataLength);
            } else {
                frameError.format("Fehler: SStreamSplitter::onStreamData(..) Es konnte kein Receiver-Eintrag "
                                 "für die ID %d gefunden werden.", currentId);
                finishFrame();
                takeByte = false;
            }
        }
        if (takeByte) {
            frameBuffer.ensureSize(position + 1, 1000, -1);
            frameBuffer.setAt(position, static_cast<char>(byte));
            position++;
            const int prefix = currentLengthType == -4 ? 4 : currentLengthType == -2 ? 2 : 0;
            if (prefix && currentDataLength == 0) {
                if (position == prefix) {
                    unsigned char raw[4] = {};
                    for (int i = 0; i < prefix; i++)
                        raw[i] = static_cast<unsigned char>(frameBuffer.getAt(i));
                    int32_t announced = 0;
                    if (prefix == 4)
                        std::memcpy(&announced, raw, 4);  // little-endian host
                    else
                        announced = raw[0] | raw[1] << 8;
                    position = 0;
                    if (announced < 0 || announced > maxFrameLength) {
                        droppedFrames++;
                        finishFrame();
                    } else if (announced == 0) {
                        // An empty frame is whole once its prefix is: the next byte is the next id.
                        currentDataLength = 0;
                        deliverFrame();
                        finishFrame();
                    } else {
                        currentDataLength = announced;
                        frameBuffer.ensureSize(announced + 1, 0, -1);
                    }
                }
            } else if (position == currentDataLength) {
                deliverFrame();
                finishFrame();
            }
        }
    }

    byteBuffer.setAt(0, static_cast<char>(byte));
    for (int i = 0; i < connectors.getCount(); i++) {
        Connector& c = connectors.getAt(i);
        if (c.receiver && c.receiver->accepts(0) == 1)
            c.receiver->onData(byteBuffer, 1, 0, c.user);
    }
}

int SStreamSplitter::connect(Receiver* receiver, int user)
{
    std::lock_guard<std::mutex> guard(lock);
    connectors.add(Connector(receiver, user));
    debug.printf("SStreamSplitter::connect(..) conectionNr=%d", connectors.getCount());
    return 1;
}

int SStreamSplitter::disconnect(Receiver* receiver, int user)
{
    std::lock_guard<std::mutex> guard(lock);
    for (int i = connectors.getCount() - 1; i >= 0; i--) {
        const Connector& c = connectors.getAt(i);
        if (c.receiver == receiver && c.user == user)
            connectors.removeAt(i);
    }
    return 1;
}

int SStreamSplitter::disconnectAll()
{
    std::lock_guard<std::mutex> guard(lock);
    connectors.removeAll();
    return 1;
}

int SStreamSplitter::setRawMode(int on)
{
    std::lock_guard<std::mutex> guard(lock);
    const int previous = rawMode;
    rawMode = on;
    // Bytes of the other mode (a programmer's replies) may have left a frame half read: the
    // next byte begins a new frame.
    if ((previous != 0) != (on != 0))
        finishFrame();
    return previous;
}

void SStreamSplitter::setUseStartByte(bool on)
{
    std::lock_guard<std::mutex> guard(lock);
    useStartByte = on ? 1 : 0;
    waiting = useStartByte;
}

SString SStreamSplitter::getErrorText() const
{
    std::lock_guard<std::mutex> guard(lock);
    return frameError;
}

int SStreamSplitter::getDroppedFrames() const
{
    std::lock_guard<std::mutex> guard(lock);
    return droppedFrames;
}
