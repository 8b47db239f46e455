// The maker's serial bootloader with its target chip in memory: identification with the board's data, memory headers, blocks, checksums and reset.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "rig/TargetChip.h"

namespace rig {

class BootloaderPeer {
public:
    struct Options {
        std::string version = "V1.10";
        int blockSize = 128;
        int capacity = 30720;  // flash bytes below the bootloader
        int newBaudRate = 0;
    };
    // get returns the next byte from the host, or -1 when the line has ended.
    using Get = std::function<int()>;
    using Put = std::function<void(const uint8_t*, size_t)>;

    BootloaderPeer(TargetChip& chip, Options options, Get get, Put put);
    // Serves the host until the line ends. Notes on standard error: "identified", "block N"
    // with each block's length, "sum flash N" / "sum eeprom N" and "reset".
    void run();

private:
    void line(const std::string& text);
    int number(int bytes);

    TargetChip& chip;
    Options options;
    Get input;
    Put output;
};

}  // namespace rig
