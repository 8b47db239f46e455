// An AVR910 programmer with its target chip in memory: the command set of AVR910 with the block commands and checksum of AVR109.
#pragma once

#include <cstdint>
#include <functional>

#include "rig/TargetChip.h"

namespace rig {

class Avr910Peer {
public:
    struct Options {
        char version[2] = {'3', '8'};
        uint16_t blockSize = 128;  // 0: no block mode ('b' answers '?')
        bool autoIncrement = true;
        bool zeroBlock = false;  // claims block mode with block size 0
    };
    // get returns the next byte from the host, or -1 when the line has ended.
    using Get = std::function<int()>;
    using Put = std::function<void(const uint8_t*, size_t)>;

    Avr910Peer(TargetChip& chip, Options options, Get get, Put put);
    // Answers commands until get ends. Entering and leaving programming mode and the chip
    // erase are noted on standard error ("enter", "leave", "erase"), for tests to read.
    // Byte mode loads words ('c', 'C') into the chip's page buffer only: as a real programmer,
    // the peer writes a page on 'm' alone, the page that holds the address register.
    void run();

private:
    bool command(int c);
    bool blockWrite();
    bool blockRead();
    void universal(int count);
    void put(uint8_t byte) { output(&byte, 1); }
    void ack() { put(0x0D); }

    TargetChip& chip;
    Options options;
    Get input;
    Put output;
    uint32_t address = 0;  // words for flash, bytes for EEPROM
};

}  // namespace rig
