// Fixed-capacity byte ring over an SMem block, filled by a reader thread and drained by another.
#pragma once

#include "KIV_SYSTEM/SMem.h"

#include <mutex>

// Every operation takes the ring's own lock: the serial reader thread puts while the
// user-interface thread peeks and reads, and a put on a full ring moves the read position.
class SRingBuffer : public SMem {
public:
    SRingBuffer();
    SRingBuffer(const SRingBuffer&) = delete;
    SRingBuffer& operator=(const SRingBuffer&) = delete;

    const char* className() const override { return "SRingBuffer"; }

    int setSize(int capacity);
    void clear();
    // 1 when the oldest byte was dropped for it.
    int put(char byte);
    // The count bytes in order, as that many single puts, under one lock; how many were dropped.
    int put(const unsigned char* bytes, int count);
    int getCount() const;
    int getCapacity() const;
    int peek(int offset, unsigned char* out) const;
    int read(unsigned char* out, int count);
    // Counted in 64 bits: a line at 500000 Bd passes 2^31 bytes in twelve hours.
    long long getOverwriteCount() const;
    // The byte numbered number among all bytes put since the last clear (dropped ones counted),
    // for a ring that is only put to and peeked at: 1 while it is held, else 0 and out untouched.
    // One lock, so a put in between cannot shift the number against the offset.
    int peekNumbered(long long number, unsigned char* out) const;

private:
    int countUnlocked() const;

    mutable std::mutex lock;
    int writePos = 0;
    int readPos = 0;
    int empty = 1;
    long long overwriteCount = 0;
};
