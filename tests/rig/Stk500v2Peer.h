// An STK500v2 programmer (AVR068, ISP commands) with its target chip in memory.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "rig/TargetChip.h"

namespace rig {

class Stk500v2Peer {
public:
    struct Options {
        uint8_t swMajor = 2, swMinor = 10;
        // Sent as an interim text message before the answers of enter programming mode and
        // chip erase; empty: none (avrdude knows no interim messages).
        std::string interim;
        // 1-based number of the answer whose checksum is damaged; 0: none.
        int damageAnswer = 0;
        // Answers this many messages and then none; -1: all.
        int silentAfter = -1;
        // EEPROM bytes N and N + 1 are stored each in the other's place, a fault their sum
        // does not show; -1: none.
        int swapEeprom = -1;
    };
    using Get = std::function<int()>;
    using Put = std::function<void(const uint8_t*, size_t)>;

    Stk500v2Peer(TargetChip& chip, Options options, Get get, Put put);
    // Answers messages until get ends; notes entering and leaving programming mode on log.
    void run(std::FILE* log);

private:
    int next();
    bool receive(uint8_t& sequence, std::vector<uint8_t>& body);
    void send(uint8_t sequence, uint8_t token, const std::vector<uint8_t>& body, bool damage = false);
    std::vector<uint8_t> answer(uint8_t sequence, const std::vector<uint8_t>& body);
    // One 4-byte ISP instruction as the target answers it on SPI.
    std::array<uint8_t, 4> isp(const uint8_t* instruction);
    void programFlash(const uint8_t* data, uint32_t count, uint8_t mode);

    TargetChip& chip;
    Options options;
    Get input;
    Put output;
    uint32_t address = 0;  // words for flash, bytes for EEPROM
    bool programming = false;
    int answers = 0;
    int received = 0;
    uint8_t parameters[256] = {};
    uint8_t eepromPage[4] = {};
    std::deque<uint8_t> held;  // header bytes to scan again
};

}  // namespace rig
