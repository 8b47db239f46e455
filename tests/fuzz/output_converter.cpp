// Fuzz harness: loads a random output conversion schema and converts random tool output with it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/HTMLOutputConverter.h"
#include "gui/SResources.h"
#include "platform/MessageBox.h"
#include "ScratchFile.h"

namespace {

const std::string& schemaPath()
{
    static std::string path = [] {
        // Resources are looked up only once the resources object has started.
        setMessageBoxPresenter([](const MessageBoxRequest&) { return IDOK; });
        resourceArchiveMarker[10] = '0';
        globalResources.init();
        return makeScratchFile("/tmp/pendrix-fuzz-output-XXXXXX");
    }();
    return path;
}

}  // namespace

// The input is the schema's length in two bytes (big-endian), the schema and then the output;
// both may hold any byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t schemaLength = std::min<size_t>((size_t(data[0]) << 8) | data[1], size - 2);
    std::ofstream(schemaPath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(schemaLength));
    HTMLOutputConverter converter;
    converter.init(schemaPath().c_str());
    const char* text = reinterpret_cast<const char*>(data + 2 + schemaLength);
    converter.makeHtml(SString::fromBytes(text, static_cast<int>(size - 2 - schemaLength)));
    return 0;
}
