// Fuzzes the LZSS decoder with any bytes, and checks that compressed data decodes to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "KIV_SYSTEM/SKompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    SKompress decoder;
    decoder.decompress(bytes, int(size));
    if (size == 0)
        return 0;
    SKompress coder;
    SMem packed = coder.compress(bytes, int(size));
    SKompress unpacker;
    SMem& back = unpacker.decompress(packed);
    if (back.getSize() != int(size) || std::memcmp(back.getBuffer(), data, size) != 0)
        std::abort();
    return 0;
}
