// STK500 version 2 message layer: framing, the answer check and one operation per programmer command.
#pragma once

#include <cstdint>

#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SString.h"
#include "device/SComPort.h"

// Runs on whichever thread calls it (a driver's job thread or its caller); one exchange at
// a time. The port belongs to the deriving driver, which opens and closes it.
class Stk500 {
public:
    Stk500() = default;
    Stk500(const Stk500&) = delete;
    Stk500& operator=(const Stk500&) = delete;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "Stk500"; }
    virtual ~Stk500() = default;
    // Once per interim text message, before the final answer.
    virtual void onInterimMessage(const SString& text);

    // message: the command body; on success exactly the answer body.
    int sendCommand(SMem& message);

    int cmdSignOn(SString& name);
    int cmdSetParameter(int parameter, int value);
    int cmdGetParameter(int parameter, unsigned char* value);
    int cmdOsccal();
    int cmdLoadAddress(int address);
    int cmdFirmwareUpgrade();
    int cmdEnterProgMode();
    int cmdLeaveProgMode();
    int cmdChipErase();
    int cmdProgramFlash(const SMem& block);
    int cmdReadFlash(SMem& block, int count);
    int cmdProgramEeprom(const SMem& block);
    int cmdReadEeprom(SMem& block, int count);
    int cmdProgramFuse(const SString& fuse, int value);
    int cmdReadFuse(const SString& fuse, unsigned char* value);
    int cmdProgramLock(int value);
    int cmdReadLock(unsigned char* value);
    int cmdReadSignature(int index, unsigned char* value);
    int cmdReadOsccal(int index, unsigned char* value);
    int cmdSpiMulti(SMem& data, int numRx, int rxStart);
    int cmdSetControlStack(const SMem& stack);

    uint8_t getSequenceNumber() const { return sequenceNumber; }

protected:
    // The line under the framing; the port unless a test feeds the bytes itself.
    virtual int lineIsOpen() { return port.isOpen(); }
    virtual void linePrepare();
    virtual int lineWrite(const SMem& bytes) { return port.write(bytes); }
    virtual int lineRead(SMem& bytes, int timeoutMs, int count) { return port.read(bytes, timeoutMs, count); }

    SComPort port;

private:
    enum class Answer { ok, noAnswer, badStart, badToken, shortBody, badChecksum };
    Answer exchange(SMem& message, SMem& received);
    // Sends body and checks [0] == command id, [1] == OK and, when checkAt >= 0, [checkAt] == OK.
    int command(SMem& body, int checkAt = -1);
    int blockCommand(uint8_t id, const SMem& block);
    int readBlock(uint8_t id, SMem& block, int count);
    // A one-byte read of the ISP form: RetAddr 4 and four instruction bytes; value = answer [2].
    int readByte(uint8_t id, const uint8_t instruction[4], unsigned char* value, SMem* answer = nullptr);

    uint8_t sequenceNumber = 0;
};
