// The maker's bootloader board with its target chip in memory: greeting, identification, scrambled blocks, checksum and exit.
#pragma once

#include <cstdint>
#include <functional>

#include "rig/TargetChip.h"

namespace rig {

class ControlBoardPeer {
public:
    // get returns the next byte from the host, -2 when none came within timeoutMs, or -1 when
    // the line has ended.
    using Get = std::function<int(int timeoutMs)>;
    using Put = std::function<void(const uint8_t*, size_t)>;

    ControlBoardPeer(TargetChip& chip, Get get, Put put);
    // Greets every 250 ms until the host sends the identification, then answers commands until
    // 'X' (back to greeting) or the end of the line. Each finished burn is noted on standard
    // error ("burn N" with the image size).
    void run();

private:
    bool session();
    void put(const char* text);

    TargetChip& chip;
    Get input;
    Put output;
};

}  // namespace rig
