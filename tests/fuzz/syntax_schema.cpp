// Fuzz harness: loads a random syntax schema and colours random text with it.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "KIV_COLOREDIT/SceLineList.h"
#include "KIV_COLOREDIT_SYNTAX/SceSyntaxTread.h"
#include "KIV_COLOREDIT_SYNTAX/SceSyntaxWatcher.h"
#include "KIV_COLOREDIT_SYNTAX/SceTip.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "ScratchFile.h"

namespace {

struct QuietWatcher : SceSyntaxWatcher {
    void invalidateLines(int, int, int) override {}
    int updateKeywords() override { return 0; }
};

const std::string& schemaPath()
{
    static std::string path = makeScratchFile("/tmp/pendrix-fuzz-schema-XXXXXX");
    return path;
}

}  // namespace

// The input is the schema's length in two bytes (big-endian), the schema and then the text;
// both may hold any byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t schemaSize = std::min(size - 2, static_cast<size_t>(data[0] << 8 | data[1]));
    const char* schema = reinterpret_cast<const char*>(data + 2);
    std::string text(schema + schemaSize, size - 2 - schemaSize);
    FILE* file = std::fopen(schemaPath().c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(schema, 1, schemaSize, file);
    std::fclose(file);

    SceLineList lines;
    QuietWatcher watcher;
    SceSyntaxTread colouring;
    colouring.setParts(&lines, &watcher);
    lines.setText(SString::fromBytes(text.data(), static_cast<int>(text.size())), "\n");
    SFileIni ini;
    colouring.stop();
    if (!colouring.loadSchema(schemaPath().c_str(), ini))
        std::abort();
    colouring.restart();
    while (colouring.isRunning())
        std::this_thread::yield();
    // Every cell and open span points at a rule of the list.
    for (int row = 0; row < lines.getCount(); ++row) {
        SceLine& line = lines.getAt(row);
        for (int cell = 0; cell <= line.rules.getCount(); ++cell) {
            SceRul* rule = cell < line.rules.getCount() ? line.rules.getAt(cell) : line.endRule;
            bool known = !rule;
            for (int i = 0; !known && i < colouring.rules.getCount(); ++i)
                known = rule == &colouring.rules.getAt(i);
            if (!known)
                std::abort();
        }
    }
    for (int i = 0; i < colouring.rules.getCount(); ++i) {
        SceRul& rule = colouring.rules.getAt(i);
        if (rule.words.getCount() > 0)
            rule.findTip(rule.words.getAt(0));
    }
    return 0;
}
