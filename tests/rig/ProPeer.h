// The Pro programmer's line protocol with its target chip in memory: mode switch, memory, fuse and speed commands.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "rig/TargetChip.h"

namespace rig {

class ProPeer {
public:
    struct Options {
        // Answers this many command lines and then none; -1: all.
        int silentAfter = -1;
        // Bytes the device asks for per "send" of a burn.
        int sendBlock = 1024;
        // Flash bytes below this address are written with bit 0 cleared.
        int corrupt = 0;
    };
    using Get = std::function<int()>;
    using Put = std::function<void(const uint8_t*, size_t)>;

    ProPeer(TargetChip& chip, Options options, Get get, Put put);
    // Answers until get ends or the host switches the programmer into its bootloader
    // ("@main bootloader"); notes entering and leaving programming mode on log.
    void run(std::FILE* log);
    bool bootloaderRequested() const { return bootloader; }

private:
    void command(const std::string& line, std::FILE* log);
    void reply(const std::string& line);
    void send(const std::string& bytes) { output(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }
    bool burn(bool flash, int size);
    std::string fuseValues(const std::string& letters);

    TargetChip& chip;
    Options options;
    Get input;
    Put output;
    int answered = 0;
    bool programming = false;
    bool bootloader = false;
    int ispSpeed = 250000, parSpeed = 1000000;
};

}  // namespace rig
