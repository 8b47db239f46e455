// The AVR910 programmer peer's command loop.
#include "rig/Avr910Peer.h"

#include <cstdio>
#include <vector>

#include "device/ProgrammerCodes.h"

namespace rig {

Avr910Peer::Avr910Peer(TargetChip& chip_, Options options_, Get get, Put put_)
    : chip(chip_), options(options_), input(std::move(get)), output(std::move(put_))
{
}

void Avr910Peer::run()
{
    for (;;) {
        const int c = input();
        if (c < 0 || !command(c))
            return;
    }
}

bool Avr910Peer::command(int c)
{
    auto next = [&](int& value) { return (value = input()) >= 0; };
    int a = 0, b = 0, d = 0;
    switch (c) {
    case AVR910_ENTER_PROGRAMMING: case AVR910_LEAVE_PROGRAMMING:
        std::fprintf(stderr, c == AVR910_ENTER_PROGRAMMING ? "enter\n" : "leave\n");
        ack();
        return true;
    case AVR910_SET_LED: case AVR910_CLEAR_LED:
        ack();
        return true;
    case AVR910_WRITE_PAGE:
        chip.commitPage(address * 2);
        ack();
        return true;
    case AVR910_SELECT_DEVICE:
        if (!next(a))
            return false;
        ack();
        return true;
    case AVR910_IDENTIFY:
        output(reinterpret_cast<const uint8_t*>(AVR910_PROGRAMMER_ID), 7);
        return true;
    case AVR910_SOFTWARE_VERSION:
        output(reinterpret_cast<const uint8_t*>(options.version), 2);
        return true;
    case AVR910_HARDWARE_VERSION:
        output(reinterpret_cast<const uint8_t*>("10"), 2);
        return true;
    case AVR910_PROGRAMMER_TYPE:
        put(AVR910_TYPE_SERIAL);
        return true;
    case AVR910_DEVICE_CODES: {
        const uint8_t codes[] = {0x76, 0};
        output(codes, 2);
        return true;
    }
    case AVR910_AUTO_INCREMENT:
        put(options.autoIncrement ? AVR910_YES : 'N');
        return true;
    case AVR910_BLOCK_SUPPORT:
        if (options.zeroBlock) {
            const uint8_t reply[] = {AVR910_YES, 0, 0};
            output(reply, 3);
        } else if (options.blockSize == 0) {
            put(AVR910_UNKNOWN);
        } else {
            const uint8_t reply[] = {AVR910_YES, uint8_t(options.blockSize >> 8), uint8_t(options.blockSize)};
            output(reply, 3);
        }
        return true;
    case AVR910_READ_SIGNATURE: {
        const auto& sig = chip.layout().signature;
        const uint8_t reply[] = {sig[2], sig[1], sig[0]};
        output(reply, 3);
        return true;
    }
    case AVR910_SET_ADDRESS:
        if (!next(a) || !next(b))
            return false;
        address = uint32_t(a) << 8 | uint32_t(b);
        ack();
        return true;
    case AVR910_SET_LONG_ADDRESS:
        if (!next(a) || !next(b) || !next(d))
            return false;
        address = uint32_t(a) << 16 | uint32_t(b) << 8 | uint32_t(d);
        ack();
        return true;
    case AVR910_CHIP_ERASE:
        std::fprintf(stderr, "erase\n");
        chip.chipErase();
        ack();
        return true;
    case AVR910_BLOCK_WRITE:
        return blockWrite();
    case AVR910_BLOCK_READ:
        return blockRead();
    case AVR910_READ_FLASH: {
        const uint8_t reply[] = {chip.readFlash(address * 2 + 1), chip.readFlash(address * 2)};
        output(reply, 2);
        address++;
        return true;
    }
    case AVR910_LOAD_FLASH_LOW:
    case AVR910_LOAD_FLASH_HIGH:
        if (!next(a))
            return false;
        chip.loadPageByte(address * 2 + (c == AVR910_LOAD_FLASH_HIGH), uint8_t(a));
        if (c == AVR910_LOAD_FLASH_HIGH)
            address++;
        ack();
        return true;
    case AVR910_WRITE_EEPROM:
        if (!next(a))
            return false;
        chip.writeEeprom(address++, uint8_t(a));
        ack();
        return true;
    case AVR910_READ_EEPROM:
        put(chip.readEeprom(address++));
        return true;
    case AVR910_READ_LOW_FUSE: put(chip.fuse(0)); return true;
    case AVR910_READ_HIGH_FUSE: put(chip.fuse(1)); return true;
    case AVR910_READ_EXTENDED_FUSE: put(chip.fuse(2)); return true;
    case AVR910_READ_LOCK: put(chip.lock()); return true;
    case AVR910_WRITE_LOW_FUSE: case AVR910_WRITE_HIGH_FUSE: case AVR910_WRITE_EXTENDED_FUSE: case AVR910_WRITE_LOCK:
        if (!next(a))
            return false;
        if (c == AVR910_WRITE_LOCK)
            chip.programLock(uint8_t(a));
        else
            chip.setFuse(c == AVR910_WRITE_LOW_FUSE ? 0 : c == AVR910_WRITE_HIGH_FUSE ? 1 : 2, uint8_t(a));
        ack();
        return true;
    case AVR910_UNIVERSAL:
        universal(3);
        return true;
    case AVR910_NEW_UNIVERSAL:
        universal(4);
        return true;
    default:
        put(AVR910_UNKNOWN);
        return true;
    }
}

bool Avr910Peer::blockWrite()
{
    const int high = input(), low = input(), memory = input();
    if (high < 0 || low < 0 || memory < 0)
        return false;
    const uint32_t size = uint32_t(high) << 8 | uint32_t(low);
    std::vector<uint8_t> data(size);
    for (auto& byte : data) {
        const int c = input();
        if (c < 0)
            return false;
        byte = uint8_t(c);
    }
    if (size > options.blockSize || (memory != AVR910_MEMORY_FLASH && memory != AVR910_MEMORY_EEPROM)) {
        put(AVR910_UNKNOWN);
        return true;
    }
    if (memory == AVR910_MEMORY_FLASH) {
        chip.writeFlash(address * 2, data.data(), size);
        address += (size + 1) / 2;
    } else {
        for (auto byte : data)
            chip.writeEeprom(address++, byte);
    }
    ack();
    return true;
}

bool Avr910Peer::blockRead()
{
    const int high = input(), low = input(), memory = input();
    if (high < 0 || low < 0 || memory < 0)
        return false;
    const uint32_t size = uint32_t(high) << 8 | uint32_t(low);
    std::vector<uint8_t> reply;
    if (memory == AVR910_MEMORY_FLASH || memory == AVR910_MEMORY_FLASH_SUM) {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < size; i++) {
            const uint8_t byte = chip.readFlash(address * 2 + i);
            sum += byte;
            if (memory == AVR910_MEMORY_FLASH)
                reply.push_back(byte);
        }
        address += (size + 1) / 2;
        if (memory == AVR910_MEMORY_FLASH_SUM)
            reply = {uint8_t(sum >> 24), uint8_t(sum >> 16), uint8_t(sum >> 8), uint8_t(sum)};
    } else if (memory == AVR910_MEMORY_EEPROM) {
        for (uint32_t i = 0; i < size; i++)
            reply.push_back(chip.readEeprom(address++));
    } else {
        reply.push_back(AVR910_UNKNOWN);
    }
    output(reply.data(), reply.size());
    return true;
}

// Answers the target's serial programming instructions for calibration, signature, fuses
// and lock bits; other instructions return 0.
void Avr910Peer::universal(int count)
{
    uint8_t bytes[4] = {};
    for (int i = 0; i < count; i++) {
        const int c = input();
        if (c < 0)
            return;
        bytes[i] = uint8_t(c);
    }
    uint8_t result = 0;
    const int instruction = bytes[0] << 8 | bytes[1];
    switch (instruction & 0xFF00) {
    case 0x3800: result = chip.calibration(bytes[2]); break;
    case 0x3000: result = chip.layout().signature[bytes[2] % 3]; break;
    }
    switch (instruction) {
    case 0x5000: result = chip.fuse(0); break;
    case 0x5808: result = chip.fuse(1); break;
    case 0x5008: result = chip.fuse(2); break;
    case 0x5800: result = chip.lock(); break;
    case 0xACA0: chip.setFuse(0, bytes[3]); break;
    case 0xACA8: chip.setFuse(1, bytes[3]); break;
    case 0xACA4: chip.setFuse(2, bytes[3]); break;
    case 0xACE0: chip.programLock(bytes[3]); break;
    }
    const uint8_t reply[] = {result, AVR910_ACK};
    output(reply, 2);
}

}  // namespace rig
