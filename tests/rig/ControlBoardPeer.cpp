// The bootloader board peer: the board firmware's side of the burn protocol over an in-memory chip.
#include "rig/ControlBoardPeer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device/BootloaderCodes.h"

namespace rig {

ControlBoardPeer::ControlBoardPeer(TargetChip& chip_, Get get, Put put)
    : chip(chip_), input(std::move(get)), output(std::move(put))
{
}

void ControlBoardPeer::put(const char* text)
{
    output(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

void ControlBoardPeer::run()
{
    while (session()) {
    }
}

// One reset of the board: greet until the token comes, then serve commands. False once the
// line has ended.
bool ControlBoardPeer::session()
{
    const std::string token = BOOT_ID_TOKEN;
    size_t matched = 0;
    while (matched < token.size()) {
        if (matched == 0)
            put(CONTROL_BOARD_NAME " 1.0\r");
        const int c = input(matched == 0 ? 250 : 1000);
        if (c == -1)
            return false;
        if (c < 0)
            matched = 0;
        else
            matched = c == token[matched] ? matched + 1 : (c == token[0] ? 1 : 0);
    }
    put("<" CONTROL_ANSWER_TOKEN ">\r\n");
    // Burn mode begins with an erased flash, as the board's firmware erases it.
    chip.chipErase();
    std::fprintf(stderr, "erase\n");

    auto word = [&](int& value) {
        const int high = input(5000), low = input(5000);
        value = (high << 8) | low;
        return high >= 0 && low >= 0;
    };
    for (;;) {
        const int command = input(60000);
        if (command == -1)
            return false;
        int first = 0, second = 0;
        if (command == 'W' && word(first) && word(second)) {
            char echo[16];
            std::snprintf(echo, sizeof echo, " A%02X%02XS%02X%02X", first >> 8, first & 0xFF, second >> 8,
                          second & 0xFF);
            put(echo);
            std::vector<uint8_t> block;
            for (int i = 0; i < second; i++) {
                const int c = input(5000);
                if (c < 0)
                    break;
                block.push_back(uint8_t(c ^ CONTROL_POSITION_VALUE(i) ^ CONTROL_SCRAMBLE));
            }
            if (int(block.size()) != second || first + second > int(chip.flash().size())) {
                put("E0");
                continue;
            }
            chip.writeFlash(uint32_t(first), block.data(), uint32_t(block.size()));
            put(CONTROL_BLOCK_OK);
        } else if (command == 'C' && word(first) && word(second)) {
            int sum = CONTROL_CHECKSUM_SEED;
            for (int i = 0; i < second && i < int(chip.flash().size()); i++)
                sum ^= chip.readFlash(uint32_t(i)) ^ CONTROL_SCRAMBLE;
            char text[4];
            std::snprintf(text, sizeof text, "%02X", sum & 0xFF);
            put(text);
            std::fprintf(stderr, "burn %d\n", second);
        } else if (command == 'X') {
            put("x");
            return true;
        }
    }
}

}  // namespace rig
