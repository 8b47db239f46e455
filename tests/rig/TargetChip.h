// An in-memory target chip for the programmer peers: signature, paged flash, EEPROM, fuses, lock and calibration bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace rig {

// Programming follows the silicon: a page write only clears bits (erase sets them), a chip
// erase clears flash and lock bits and the EEPROM unless the high fuse keeps it (EESAVE),
// unused fuse and lock bits read as 1 whatever was written (an ATmega328P's efuse 0x05 reads
// 0xFD), and serial programming cannot change SPIEN (an hfuse 0xF9 written leaves 0xD9).
class TargetChip {
public:
    struct Layout {
        uint8_t signature[3];
        uint32_t flashSize;
        uint32_t pageSize;  // bytes
        uint32_t eepromSize;
        uint8_t fuses[3];   // low, high, extended
        uint8_t lock;
        std::vector<uint8_t> calibration;
        uint8_t eesaveMask;  // bit of the high fuse that keeps the EEPROM at chip erase
        // The bits the low, high and extended fuse and the lock byte have; the others read 1.
        uint8_t usedBits[4];
        // The bit of the high fuse that serial programming cannot change, bit 5 on both chips.
        uint8_t spienMask = 0x20;
    };
    static Layout atmega8();
    static Layout atmega328p();

    explicit TargetChip(const Layout& layout);

    const Layout& layout() const { return chip; }
    void chipErase();

    // The page buffer takes bytes by flash byte address; commitPage writes the page that
    // holds byteAddress and empties the buffer.
    void loadPageByte(uint32_t byteAddress, uint8_t value);
    void commitPage(uint32_t byteAddress);
    bool pageBufferDirty() const { return dirty; }
    // Loads and commits page by page.
    void writeFlash(uint32_t byteAddress, const uint8_t* data, uint32_t count);
    uint8_t readFlash(uint32_t byteAddress) const;

    void writeEeprom(uint32_t address, uint8_t value);
    uint8_t readEeprom(uint32_t address) const;

    uint8_t fuse(int index) const { return chip.fuses[index]; }
    void setFuse(int index, uint8_t value);
    uint8_t lock() const { return chip.lock; }
    void programLock(uint8_t value) { chip.lock = uint8_t((chip.lock & value) | ~chip.usedBits[3]); }
    uint8_t calibration(uint32_t index) const;

    const std::vector<uint8_t>& flash() const { return flashBytes; }
    const std::vector<uint8_t>& eeprom() const { return eepromBytes; }

private:
    Layout chip;
    std::vector<uint8_t> flashBytes;
    std::vector<uint8_t> eepromBytes;
    std::vector<uint8_t> pageBuffer;
    bool dirty = false;
};

}  // namespace rig
