// The serial bootloader peer: the firmware's side of the burn dialog's protocol over an in-memory chip.
#include "rig/BootloaderPeer.h"

#include <cstdio>
#include <string>

#include "device/BootloaderCodes.h"

namespace rig {

BootloaderPeer::BootloaderPeer(TargetChip& chip_, Options options_, Get get, Put put)
    : chip(chip_), options(std::move(options_)), input(std::move(get)), output(std::move(put))
{
}

void BootloaderPeer::line(const std::string& text)
{
    const std::string bytes = text + "\n";
    output(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A little-endian number of the given width; -1 when the line ended.
int BootloaderPeer::number(int bytes)
{
    int value = 0;
    for (int i = 0; i < bytes; i++) {
        const int c = input();
        if (c < 0)
            return -1;
        value |= c << (8 * i);
    }
    return value;
}

void BootloaderPeer::run()
{
    const std::string token = BOOT_ID_TOKEN;
    bool eeprom = false;
    uint32_t offset = 0, sum = 0;
    for (;;) {
        const int c = input();
        if (c < 0)
            return;
        if (c == BOOT_REQUEST_OPEN) {
            std::string got;
            for (size_t i = 0; i < token.size() + 1; i++) {
                const int b = input();
                if (b < 0)
                    return;
                got += char(b);
            }
            if (got != token + char(BOOT_REQUEST_CLOSE))
                continue;
            std::fprintf(stderr, "identified\n");
            const std::string fields[] = {token, BOOT_BOARD_NAME, "HW2", options.version, "ATmega328P", "16000000",
                                          std::to_string(options.blockSize), std::to_string(options.capacity),
                                          std::to_string(options.newBaudRate)};
            std::string reply;
            for (const auto& f : fields)
                reply += (reply.empty() ? "" : "\r") + f;
            line(reply);
        } else if (c == 'B' || c == 'F' || c == 'M') {
            const int width = c == 'B' ? 2 : 3;
            number(width);
            const int size = number(width);
            if (size < 0 || input() != '\n')
                return;
            eeprom = c == 'M';
            offset = 0;
            sum = 0;
            line(std::string(1, char(c)));
        } else if (c == 'b' || c == 'f' || c == 'm') {
            const int length = number(c == 'b' ? 1 : 2);
            if (length < 0 || input() != '\n')
                return;
            for (int i = 0; i < length; i++) {
                const int b = input();
                if (b < 0)
                    return;
                if (eeprom)
                    chip.writeEeprom(offset, uint8_t(b));
                else {
                    const uint8_t value = uint8_t(b);
                    chip.writeFlash(offset, &value, 1);
                }
                offset++;
                sum += uint32_t(b);
            }
            std::fprintf(stderr, "block %d\n", length);
            line(std::string(1, char(c)));
        } else if (c == 'e') {
            if (input() != '\n')
                return;
            std::fprintf(stderr, "sum %s %u\n", eeprom ? "eeprom" : "flash", sum);
            line("e0" + std::to_string(sum));
        } else if (c == 'X') {
            if (input() != '\n')
                return;
            std::fprintf(stderr, "reset\n");
            line("X");
        }
    }
}

}  // namespace rig
