// Fuzzes the settings-file reader: any bytes open, every section reads, and a value written,
// saved and read again comes back, in a file that is valid UTF-8 unless it is masked.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SStringList.h"
#include "KIV_UTIL/Utf8.h"
#include "platform/MessageBox.h"

namespace {

char scratchPath[] = "/tmp/pendrix-fuzz-ini-XXXXXX";

void removeScratchFile()
{
    unlink(scratchPath);
}

// One file for every input, removed when the run ends; boxes are answered without a screen.
const std::string& scratchFile()
{
    static const std::string path = [] {
        int fd = mkstemp(scratchPath);
        if (fd < 0)
            std::abort();
        close(fd);
        std::atexit(removeScratchFile);
        setMessageBoxPresenter([](const MessageBoxRequest&) { return IDOK; });
        return std::string(scratchPath);
    }();
    return path;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = scratchFile();
    std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << input;

    SString section = "fuzz";
    SString value = SString::fromBytes(input.data(), int(input.size() < 24 ? input.size() : 24));
    int written = 0;
    {
        SFileIni ini;
        if (!ini.open(path.c_str(), 0, 0))
            return 0;
        SStringList names;
        SStringList bodies;
        ini.getSectionNames(names, "*", &bodies);
        for (int i = 0; i < names.getCount(); ++i) {
            SMapStringToString map;
            ini.readSection(names.getAt(i), map, 1);
            SStringList list;
            ini.readList(names.getAt(i), list);
            ini.getValue(names.getAt(i), "maxEntries", 10);
        }
        if (names.getCount() > 0)
            section = names.getAt(0);
        // The list first: adding to a list writes its section back from trimmed lines.
        ini.addToList("history", value);
        written = ini.setValue(section, "k", value);
        if (written && ini.getValue(section, "k", "") != value)
            std::abort();
        if (!ini.save())
            return 0;
    }
    std::string saved = fileBytes(path);
    bool masked = saved.compare(0, 15, "[kivContentMask") == 0;
    if (!masked && !utf8::isValid(saved.data(), int(saved.size())))
        std::abort();
    SFileIni again;
    if (!again.open(path.c_str(), 0, 1))
        std::abort();
    if (written && utf8::isValid(value.getBuffer(), value.getLength()) && again.getValue(section, "k", "") != value)
        std::abort();
    return 0;
}
