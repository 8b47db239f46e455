// Fuzzes the directive options' tables: any option text is judged without a fault, and what a tool takes holds no option file in any place.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SFileSystem.h"
#include "app/SourceOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SString line = SString::fromBytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    std::vector<std::string> options = SFileSystem::commandArguments(line);
    for (const char* tool : {"/usr/bin/avr-gcc", "/usr/bin/avr-as", "/usr/bin/avr-ld", "/usr/bin/avra"}) {
        if (!SourceOptions::refused(tool, options).isEmpty())
            continue;
        for (const std::string& option : options)
            if (option.rfind("@", 0) == 0)
                std::abort();
    }
    return 0;
}
