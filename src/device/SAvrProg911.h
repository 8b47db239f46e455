// Driver of AVR910/AVR109 serial programmers: the command set, block mode with the checksum extension, and job maps.
#pragma once

#include <cstdint>

#include "KIV_SYSTEM/SMem.h"
#include "device/SAvrProg.h"

class SComPort;

// Runs on the caller's thread; the port's reads pump the message loop while they wait.
// Every command starts from an empty receive buffer, so a reply that came late is never
// read as the answer to the next command.
class SAvrProg911 : public SAvrProg {
public:
    explicit SAvrProg911(SAvrBoardData* record);

    int execute(SMapStringToMem& jobs) override;
    const char* className() const override { return "SAvrProg911"; }
    ~SAvrProg911() override;

    int readProgrammerInfo();
    int chipErase();
    int readFlash(SMem& image, int size);
    int readEeprom(SMem& image, int size);
    int writeFlash(const SMem& image);
    int writeEeprom(const SMem& image);
    int readLowFuse(SMem& value);
    int readHighFuse(SMem& value);
    int readExtendedFuse(SMem& value);
    int readLock(SMem& value);
    int writeLowFuse(const SMem& value);
    int writeHighFuse(const SMem& value);
    int writeExtendedFuse(const SMem& value);
    int writeLock(const SMem& value);
    int universalCommand(const SMem& command, unsigned char* result);
    int newUniversalCommand(const SMem& command, char* result);
    int readCalibration(SMem& value, int count);
    int readCheckSum(int* sum, int size);
    int readSignature(SMem& value);
    int readSwVersion(SMem& value);
    int getProgrammerId(SString& id);
    int readFileToMem(const SMem& fileName, SMem& image);
    int writeMemToHexFile(const SMem& fileName, SMem& image);

    // Takes the reply to an identification command ('S', 'V', 's', 'a', 'b') into the
    // capability fields; 0 for a reply that identifies no usable programmer.
    int takeReply(char command, const SMem& reply);
    // The 32-bit sum of a 'g' checksum reply, most significant byte first.
    static uint32_t checksumOfReply(const SMem& reply);

    int blockSize() const { return blockSizeHigh * 256 + blockSizeLow; }
    int advancedBlockMode() const;

    // Largest images the address commands can reach from address 0: 'H' carries a 24-bit
    // word address, EEPROM addresses are 16-bit byte addresses with 'A'.
    static constexpr int maxFlashSize = 0x1000000 * 2 - 1;
    static constexpr int maxEepromSize = 0x10000;

private:
    // Purges the port, then writes the bytes in one piece.
    int send(const void* bytes, int count);
    int sendByte(int value);
    // Each byte on its own write; purges first.
    int sendSingly(const unsigned char* bytes, int count);
    int receive(SMem& reply, int count, int timeoutMs);
    int acknowledged(int timeoutMs);
    // Sets the address register to word (flash) or byte (EEPROM) address at: 'H' for flash
    // images of 0x20000 bytes and more, else 'A'.
    int setAddress(bool flash, int size, bool onePiece, const char* failText, uint32_t at = 0);
    // Byte mode: writes the page that holds byteAddress ('m' at its start), then points the
    // address register at next unless the image ends there.
    int writePage(int byteAddress, int next, int size);
    int readMemory(bool flash, SMem& image, int size);
    int transferFlash(const SMem& image);
    int transferEeprom(const SMem& image);
    int verify(bool flash, const SMem& image);
    // Burns one memory and reads it back, with the status records of both steps.
    int writeAndVerify(bool flash, const SMem& image);
    int readByteCommand(char command, SMem& value, const char* failText);
    int writeByteCommand(int command, const SMem& value, const char* record, const char* failText);
    int sizeAllowed(bool flash, int size);
    int runJob(const SString& key, SMem& value);
    static bool isFlashWrite(const SString& key);
    int enterProgrammingMode();
    int leaveProgrammingMode();

    SComPort* port = nullptr;
    uint8_t signature0 = 0;
    int blockMode = 0;
    uint8_t versionMajor = 0;
    int autoIncrement = 0;
    uint8_t blockSizeHigh = 0;
    uint8_t blockSizeLow = 0;
    uint8_t signature1 = 0;
    uint8_t signature2 = 0;
    uint8_t versionMinor = 0;
};
