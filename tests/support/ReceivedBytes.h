// Shared by the test centre's suites: bytes handed to a receive buffer as the serial port's splitter hands them, and read back.
#pragma once

#include <string>

#include "DATA_DISPLAY/InputBuffer.h"
#include "KIV_SYSTEM/SMem.h"

namespace testsupport {

// One block of one byte each, as the splitter in raw mode delivers them.
inline void feed(InputBuffer& buffer, const std::string& bytes)
{
    SMem block(1);
    for (char c : bytes) {
        block.setAt(0, c);
        buffer.onData(block, 1, 0, 0);
    }
}

// Every byte the buffer holds, oldest first.
inline std::string held(InputBuffer& buffer)
{
    std::string bytes;
    unsigned char byte;
    for (long long i = buffer.getDroppedCount(); buffer.getByteAt(i, byte) == i; ++i)
        bytes += static_cast<char>(byte);
    return bytes;
}

}  // namespace testsupport
