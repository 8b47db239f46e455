// Fixed-capacity byte ring: put drops the oldest byte when full and counts the loss.
#include "KIV_SYSTEM/SRingBuffer.h"

#include <algorithm>
#include <cstring>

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

int SRingBuffer::put(const unsigned char* bytes, int count)
{
    std::lock_guard<std::mutex> guard(lock);
    const int capacity = getSize();
    if (capacity <= 0 || count <= 0)
        return 0;
    const long long total = static_cast<long long>(countUnlocked()) + count;
    const int held = static_cast<int>(std::min<long long>(total, capacity));
    // Of a block longer than the ring only its last bytes stay, where single puts leave them.
    const int kept = std::min(count, capacity);
    const unsigned char* from = bytes + (count - kept);
    const int at = static_cast<int>((writePos + static_cast<long long>(count - kept)) % capacity);
    const int first = std::min(kept, capacity - at);
    std::memcpy(getBuffer() + at, from, static_cast<size_t>(first));
    std::memcpy(getBuffer(), from + first, static_cast<size_t>(kept - first));
    writePos = (at + kept) % capacity;
    readPos = (writePos - held + capacity) % capacity;
    empty = 0;
    overwriteCount += total - held;
    return static_cast<int>(total - held);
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

int SRingBuffer::peekNumbered(long long number, unsigned char* out) const
{
    std::lock_guard<std::mutex> guard(lock);
    const long long offset = number - overwriteCount;
    if (offset < 0 || offset >= countUnlocked())
        return 0;
    *out = getBuffer()[(readPos + static_cast<int>(offset)) % getSize()];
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

long long SRingBuffer::getOverwriteCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return overwriteCount;
}
