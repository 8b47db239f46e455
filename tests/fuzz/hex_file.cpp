// Fuzzes the Intel HEX reader: any text parses or fails cleanly, and what parses survives our writer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "device/SHexFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SString text = SString::fromBytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    SHexFile hex;
    SMem image(0);
    if (!hex.parse(text, image)) {
        if (hex.getErrorText().isEmpty() || image.getSize() != 0)
            std::abort();
        return 0;
    }
    if (image.getSize() > SHexFile::maxImageSize)
        std::abort();
    SMem again(0);
    if (!hex.parse(SHexFile::format(image), again) || again.getSize() != image.getSize() ||
        std::memcmp(again.getBuffer(), image.getBuffer(), static_cast<size_t>(image.getSize())) != 0)
        std::abort();
    return 0;
}
