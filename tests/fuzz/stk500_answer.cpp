// Fuzzes the STK500v2 message layer with answer bytes: every command ends with 0 or 1 and never reads past an answer.
#include <cstdint>
#include <cstdlib>

#include "support/ScriptedStk500.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptedStk500 layer;
    layer.answers.assign(reinterpret_cast<const char*>(data), size);
    SString name;
    SMem block(0);
    unsigned char value = 0;
    const int count = size ? data[0] : 0;
    const int results[] = {layer.cmdSignOn(name),        layer.cmdGetParameter(0x91, &value),
                           layer.cmdReadFlash(block, count), layer.cmdReadEeprom(block, 256 - count),
                           layer.cmdReadFuse("2", &value), layer.cmdReadLock(&value),
                           layer.cmdSpiMulti(block, count, 0)};
    for (int r : results)
        if (r != 0 && r != 1)
            std::abort();
    if (layer.getSequenceNumber() != 7)
        std::abort();
    return 0;
}
