// Fuzzes the Pro line reader's judgement: every line is one of four kinds, and only "ok" and interim lines give a reply.
#include <cstdint>
#include <cstdlib>

#include "TELBO_BRENNIX_PKG/KelvoUsbPro.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const SString bytes = SString::fromBytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    SString rest(bytes);
    while (!rest.isEmpty()) {
        const SString line = rest.cutToken("\n") + "\n";
        SString reply("unverändert");
        const KelvoUsbPro::Line kind = KelvoUsbPro::judgeLine(line, reply);
        const bool changed = !(reply == "unverändert");
        if ((kind == KelvoUsbPro::Line::error || kind == KelvoUsbPro::Line::other) && changed)
            std::abort();
    }
    return 0;
}
