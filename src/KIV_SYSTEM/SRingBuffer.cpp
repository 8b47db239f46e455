// Fixed-capacity byte ring: put drops the oldest byte when full and counts the loss.
#include "KIV_SYSTEM/SRingBuffer.h"

SRingBuffer::SRingBuffer() = default;

int SRingBuffer::setSize(int capacity)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!SMem::setSize(capacity))
        return 0;
    writePos = 0;
    readPos = 0;
    empty = 1;
    overwriteCount = 0;
    return 1;
}

void SRingBuffer::clear()
{
    std::lock_guard<std::mutex> guard(lock);
    writePos = 0;
    readPos = 0;
    empty = 1;
    overwriteCount = 0;
}

int SRingBuffer::put(char byte)
{
    std::lock_guard<std::mutex> guard(lock);
    int capacity = getSize();
    if (capacity <= 0)
        return 0;
    int dropped = 0;
    getBuffer()[writePos] = static_cast<unsigned char>(byte);
    if (readPos == writePos && !empty) {
        readPos = (readPos + 1) % capacity;
        overwriteCount++;
        dropped = 1;
    }
    writePos = (writePos + 1) % capacity;
    empty = 0;
    return dropped;
}

int SRingBuffer::countUnlocked() const
{
    if (empty)
        return 0;
    int capacity = getSize();
    int count = (writePos - readPos + capacity) % capacity;
    return count == 0 ? capacity : count;
}

int SRingBuffer::getCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return countUnlocked();
}

int SRingBuffer::getCapacity() const
{
    std::lock_guard<std::mutex> guard(lock);
    return getSize();
}

int SRingBuffer::peek(int offset, unsigned char* out) const
{
    std::lock_guard<std::mutex> guard(lock);
    int capacity = getSize();
    if (offset < 0 || offset >= capacity || offset >= countUnlocked())
        return 0;
    int index = readPos + offset;
    if (index >= capacity)
        index -= capacity;
    *out = getBuffer()[index];
    return 1;
}

int SRingBuffer::peekNumbered(int number, unsigned char* out) const
{
    std::lock_guard<std::mutex> guard(lock);
    const int offset = number - overwriteCount;
    if (offset < 0 || offset >= countUnlocked())
        return 0;
    *out = getBuffer()[(readPos + offset) % getSize()];
    return 1;
}

int SRingBuffer::read(unsigned char* out, int count)
{
    std::lock_guard<std::mutex> guard(lock);
    if (count <= 0 || countUnlocked() < count)
        return 0;
    int capacity = getSize();
    for (int i = 0; i < count; i++) {
        out[i] = getBuffer()[readPos];
        readPos = (readPos + 1) % capacity;
        if (readPos == writePos)
            empty = 1;
    }
    return 1;
}

int SRingBuffer::getOverwriteCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return overwriteCount;
}
