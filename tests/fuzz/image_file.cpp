// Fuzzes the kind of a burn file: any bytes, saved as a raw kind, become Intel HEX, the bytes themselves or a refusal with its reason.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "ScratchFile.h"
#include "device/ImageFile.h"
#include "device/SHexFile.h"

namespace {

// A raw kind, so that every content that is neither HEX nor HEX text comes back as it is.
const std::string& imagePath()
{
    static std::string path = makeScratchFile("/tmp/pendrix-fuzz-image-XXXXXX") + ".bin";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream(imagePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    SMem image(0);
    SString reason;
    ImageFile::Kind kind = ImageFile::read(imagePath().c_str(), image, &reason);
    SMem parsed(0);
    const bool hex =
        SHexFile().parse(SString::fromBytes(reinterpret_cast<const char*>(data), static_cast<int>(size)), parsed);
    if (hex != (kind == ImageFile::IntelHex))
        std::abort();
    if (kind == ImageFile::Raw &&
        (static_cast<size_t>(image.getSize()) != size || (size > 0 && std::memcmp(image.getBuffer(), data, size) != 0)))
        std::abort();
    if ((kind == ImageFile::Refused) == reason.isEmpty())
        std::abort();
    return 0;
}
