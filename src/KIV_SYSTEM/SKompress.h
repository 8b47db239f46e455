// LZSS coder of the library's compressed data files (signature "tr" 0x0C, 4096-byte ring).
#pragma once

#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SString.h"

class SKompress {
public:
    SKompress();
    SKompress(const SKompress&) = delete;
    SKompress& operator=(const SKompress&) = delete;
    virtual ~SKompress();

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SKompress"; }

    // The returned block belongs to this object and is reused by the next call.
    SMem& compress(const SMem& input);
    SMem& compress(const char* data, int size);
    SMem& decompress(const SMem& input);
    SMem& decompress(const char* data, int size);

    int getProgress() const;
    // Empty after a successful call, the reason after a failed one.
    const SString& getError() const { return error; }

private:
    static constexpr int RingSize = 4096;
    static constexpr int LongestMatch = 18;
    // Matches of this length or shorter are sent as literals.
    static constexpr int Threshold = 2;
    // Stands for no node in the tree links.
    static constexpr int EmptyLink = RingSize;

    void start(const char* data, int size);
    int readByte();
    void writeByte(int c);
    void finish();
    void insertNode(int r);
    void deleteNode(int p);

    SString error;
    int parent[RingSize + 1];
    int matchLength = 0;
    int matchPosition = 0;
    int outputPos = 0;
    int outputCapacity = 0;
    int inputRemaining = 0;
    const unsigned char* input = nullptr;
    // Roots of the 256 trees, one per first byte, sit behind the nodes in the right links.
    int right[RingSize + 1 + 256];
    // The ring plus a mirror of its first LongestMatch - 1 bytes, so comparisons never wrap.
    unsigned char ring[RingSize + LongestMatch - 1];
    int left[RingSize + 1];
    SMem output;
    int inputSize = 0;
};
