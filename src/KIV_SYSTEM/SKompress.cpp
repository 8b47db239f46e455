// LZSS coder over a 4096-byte ring with binary search trees; output reproducible byte for byte.
#include "KIV_SYSTEM/SKompress.h"

#include <cstring>

namespace {

constexpr unsigned char Signature[3] = {0x74, 0x72, 0x0C};
constexpr int OutputStep = 10000;
constexpr unsigned char FillByte = 0x20;

}

SKompress::SKompress()
{
    std::memset(parent, 0, sizeof parent);
    std::memset(right, 0, sizeof right);
    std::memset(left, 0, sizeof left);
    std::memset(ring, 0, sizeof ring);
}

SKompress::~SKompress() = default;

SMem& SKompress::compress(const SMem& block)
{
    if (&block == &output) {
        // The next call reuses the output block, so a result fed back in is copied first.
        SMem copy(block);
        return compress(reinterpret_cast<const char*>(copy.getBuffer()), copy.getSize());
    }
    return compress(reinterpret_cast<const char*>(block.getBuffer()), block.getSize());
}

SMem& SKompress::decompress(const SMem& block)
{
    if (&block == &output) {
        SMem copy(block);
        return decompress(reinterpret_cast<const char*>(copy.getBuffer()), copy.getSize());
    }
    return decompress(reinterpret_cast<const char*>(block.getBuffer()), block.getSize());
}

int SKompress::getProgress() const
{
    if (inputSize <= 0)
        return 0;
    return static_cast<int>((static_cast<long long>(inputSize) - inputRemaining) * 100 / inputSize);
}

void SKompress::start(const char* data, int size)
{
    error = "";
    if (size < 0)
        size = 0;
    input = reinterpret_cast<const unsigned char*>(data);
    inputSize = size;
    inputRemaining = size;
    outputPos = 0;
    outputCapacity = OutputStep;
    output.setSize(outputCapacity);
    // A fresh ring for every call keeps the output independent of earlier calls: the
    // look-ahead past the end of a short input is compared but never sent.
    std::memset(ring, 0, sizeof ring);
    std::memset(ring, FillByte, RingSize - LongestMatch);
}

int SKompress::readByte()
{
    if (inputRemaining <= 0)
        return -1;
    inputRemaining--;
    return *input++;
}

void SKompress::writeByte(int c)
{
    if (outputPos >= outputCapacity) {
        outputCapacity += OutputStep;
        output.setSize(outputCapacity);
    }
    output.getBuffer()[outputPos++] = static_cast<unsigned char>(c);
}

void SKompress::finish()
{
    output.setSize(outputPos);
}

void SKompress::insertNode(int r)
{
    const unsigned char* key = &ring[r];
    int cmp = 1;
    int p = RingSize + 1 + key[0];
    right[r] = left[r] = EmptyLink;
    matchLength = 0;
    for (;;) {
        if (cmp >= 0) {
            if (right[p] == EmptyLink) {
                right[p] = r;
                parent[r] = p;
                return;
            }
            p = right[p];
        } else {
            if (left[p] == EmptyLink) {
                left[p] = r;
                parent[r] = p;
                return;
            }
            p = left[p];
        }
        int i = 1;
        for (; i < LongestMatch; i++) {
            cmp = key[i] - ring[p + i];
            if (cmp != 0)
                break;
        }
        if (i > matchLength) {
            matchPosition = p;
            matchLength = i;
            if (i >= LongestMatch)
                break;
        }
    }
    // Full match: the newer string takes the older one's place.
    parent[r] = parent[p];
    left[r] = left[p];
    right[r] = right[p];
    parent[left[p]] = r;
    parent[right[p]] = r;
    if (right[parent[p]] == p)
        right[parent[p]] = r;
    else
        left[parent[p]] = r;
    parent[p] = EmptyLink;
}

void SKompress::deleteNode(int p)
{
    if (parent[p] == EmptyLink)
        return;
    int q;
    if (right[p] == EmptyLink) {
        q = left[p];
    } else if (left[p] == EmptyLink) {
        q = right[p];
    } else {
        q = left[p];
        if (right[q] != EmptyLink) {
            do
                q = right[q];
            while (right[q] != EmptyLink);
            right[parent[q]] = left[q];
            parent[left[q]] = parent[q];
            left[q] = left[p];
            parent[left[p]] = q;
        }
        right[q] = right[p];
        parent[right[p]] = q;
    }
    parent[q] = parent[p];
    // A root link lives only in the right links, so a root parent always takes the first branch.
    if (right[parent[p]] == p)
        right[parent[p]] = q;
    else
        left[parent[p]] = q;
    parent[p] = EmptyLink;
}

SMem& SKompress::compress(const char* data, int size)
{
    start(data, size);
    for (unsigned char c : Signature)
        writeByte(c);
    for (int i = RingSize + 1; i <= RingSize + 256; i++)
        right[i] = EmptyLink;
    for (int i = 0; i < RingSize; i++)
        parent[i] = EmptyLink;

    unsigned char group[1 + 2 * 8];
    group[0] = 0;
    int groupPos = 1;
    unsigned int mask = 1;
    int s = 0;
    int r = RingSize - LongestMatch;

    int len = 0;
    for (int c; len < LongestMatch && (c = readByte()) >= 0; len++)
        ring[r + len] = static_cast<unsigned char>(c);
    if (len == 0) {
        finish();
        return output;
    }
    for (int i = 1; i <= LongestMatch; i++)
        insertNode(r - i);
    insertNode(r);

    while (len > 0) {
        if (matchLength > len)
            matchLength = len;
        if (matchLength <= Threshold) {
            matchLength = 1;
            group[0] |= mask;
            group[groupPos++] = ring[r];
        } else {
            group[groupPos++] = static_cast<unsigned char>(matchPosition & 0xFF);
            group[groupPos++] = static_cast<unsigned char>(((matchPosition >> 4) & 0xF0) | (matchLength - (Threshold + 1)));
        }
        mask <<= 1;
        if (mask == 0x100) {
            for (int i = 0; i < groupPos; i++)
                writeByte(group[i]);
            group[0] = 0;
            groupPos = 1;
            mask = 1;
        }
        int last = matchLength;
        int i = 0;
        for (int c; i < last && (c = readByte()) >= 0; i++) {
            deleteNode(s);
            ring[s] = static_cast<unsigned char>(c);
            if (s < LongestMatch - 1)
                ring[s + RingSize] = static_cast<unsigned char>(c);
            s = (s + 1) & (RingSize - 1);
            r = (r + 1) & (RingSize - 1);
            insertNode(r);
        }
        for (; i < last; i++) {
            deleteNode(s);
            s = (s + 1) & (RingSize - 1);
            r = (r + 1) & (RingSize - 1);
            if (--len > 0)
                insertNode(r);
        }
    }
    if (groupPos > 1) {
        for (int i = 0; i < groupPos; i++)
            writeByte(group[i]);
    }
    finish();
    return output;
}

SMem& SKompress::decompress(const char* data, int size)
{
    start(data, size);
    if (size < 3 || std::memcmp(data, Signature, 3) != 0) {
        error = "Ungültige komprimierte Daten bzw. fehlerhafte Kennung.";
        finish();
        return output;
    }
    inputRemaining -= 3;
    input += 3;

    int r = RingSize - LongestMatch;
    unsigned int flags = 0;
    int bitsLeft = 0;
    int groupItems = 0;
    bool truncated = false;
    for (;;) {
        if (bitsLeft == 0) {
            int c = readByte();
            if (c < 0)
                break;
            flags = static_cast<unsigned int>(c);
            bitsLeft = 8;
            groupItems = 0;
        }
        if (inputRemaining == 0) {
            // The coder writes a group only with an item in it and clears the flag bits it
            // does not use: data that ends otherwise was cut off.
            truncated = groupItems == 0 || flags != 0;
            break;
        }
        if (flags & 1) {
            int c = readByte();
            writeByte(c);
            ring[r] = static_cast<unsigned char>(c);
            r = (r + 1) & (RingSize - 1);
        } else {
            int a = readByte();
            int b = readByte();
            if (b < 0) {
                truncated = true;
                break;
            }
            int position = a | ((b & 0xF0) << 4);
            int length = (b & 0x0F) + Threshold + 1;
            for (int k = 0; k < length; k++) {
                unsigned char c = ring[(position + k) & (RingSize - 1)];
                writeByte(c);
                ring[r] = c;
                r = (r + 1) & (RingSize - 1);
            }
        }
        flags >>= 1;
        bitsLeft--;
        groupItems++;
    }
    if (truncated) {
        error = "Komprimierte Daten sind unvollständig bzw. beschädigt.";
        outputPos = 0;
    }
    finish();
    return output;
}
