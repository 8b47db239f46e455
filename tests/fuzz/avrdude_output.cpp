// Fuzz harness: avrdude's output through the output manager's console road and the filter alone.
#include <cstddef>
#include <cstdint>

#include "TELBO_BRENNIX_PKG/OutputManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SString text = SString::fromBytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    OutputManager::filterDudeOutput(text);
    OutputManager manager;
    manager.addText(text);
    SString shown;
    while (manager.getNext(shown, 0)) {
    }
    return 0;
}
