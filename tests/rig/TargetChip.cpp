// The in-memory target chip of the programmer peers.
#include "rig/TargetChip.h"

namespace rig {

TargetChip::Layout TargetChip::atmega8()
{
    // No extended fuse.
    return {{0x1E, 0x93, 0x07}, 8192, 64, 512, {0xE1, 0xD9, 0xFF}, 0xFF, {0xA1, 0xB2, 0xC3, 0xD4}, 0x08,
            {0xFF, 0xFF, 0x00, 0x3F}};
}

TargetChip::Layout TargetChip::atmega328p()
{
    return {{0x1E, 0x95, 0x0F}, 32768, 128, 1024, {0x62, 0xD9, 0xFF}, 0xFF, {0x9E}, 0x08, {0xFF, 0xFF, 0x07, 0x3F}};
}

TargetChip::TargetChip(const Layout& layout)
    : chip(layout), flashBytes(layout.flashSize, 0xFF), eepromBytes(layout.eepromSize, 0xFF),
      pageBuffer(layout.pageSize, 0xFF)
{
}

void TargetChip::chipErase()
{
    flashBytes.assign(flashBytes.size(), 0xFF);
    if (chip.fuses[1] & chip.eesaveMask)
        eepromBytes.assign(eepromBytes.size(), 0xFF);
    chip.lock = 0xFF;
}

void TargetChip::setFuse(int index, uint8_t value)
{
    if (index == 1)
        value = uint8_t((value & ~chip.spienMask) | (chip.fuses[1] & chip.spienMask));
    chip.fuses[index] = uint8_t(value | ~chip.usedBits[index]);
}

void TargetChip::loadPageByte(uint32_t byteAddress, uint8_t value)
{
    pageBuffer[byteAddress % chip.pageSize] = value;
    dirty = true;
}

void TargetChip::commitPage(uint32_t byteAddress)
{
    const uint32_t base = byteAddress - byteAddress % chip.pageSize;
    for (uint32_t i = 0; i < chip.pageSize && base + i < flashBytes.size(); i++)
        flashBytes[base + i] &= pageBuffer[i];
    pageBuffer.assign(pageBuffer.size(), 0xFF);
    dirty = false;
}

void TargetChip::writeFlash(uint32_t byteAddress, const uint8_t* data, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t at = byteAddress + i;
        loadPageByte(at, data[i]);
        if ((at + 1) % chip.pageSize == 0 || i + 1 == count)
            commitPage(at);
    }
}

uint8_t TargetChip::readFlash(uint32_t byteAddress) const
{
    return byteAddress < flashBytes.size() ? flashBytes[byteAddress] : 0xFF;
}

void TargetChip::writeEeprom(uint32_t address, uint8_t value)
{
    if (address < eepromBytes.size())
        eepromBytes[address] = value;
}

uint8_t TargetChip::readEeprom(uint32_t address) const
{
    return address < eepromBytes.size() ? eepromBytes[address] : 0xFF;
}

uint8_t TargetChip::calibration(uint32_t index) const
{
    return index < chip.calibration.size() ? chip.calibration[index] : 0xFF;
}

}  // namespace rig
