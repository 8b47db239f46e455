// STK500 version 2 framing over the serial port and the ISP commands with their fixed parameters.
#include "TELBO_BRENNIX_PKG/Stk500.h"

#include <cstring>

#include "KIV_SYSTEM/SDebug.h"
#include "TELBO_BRENNIX_PKG/Stk500Codes.h"

using namespace stk500;

namespace {

constexpr int headerTimeoutMs = 2000;
constexpr int bodyTimeoutMs = 5000;
// A 256-byte block read is 265 bytes with its framing.
constexpr int receiveCapacity = 512;

SMem bytes(std::initializer_list<uint8_t> list)
{
    SMem mem(0);
    for (uint8_t b : list)
        mem.append(&b, 1);
    return mem;
}

uint8_t fuseSelect(const SString& fuse, uint8_t low, uint8_t high, uint8_t extended)
{
    if (fuse == "1")
        return low;
    if (fuse == "2")
        return high;
    if (fuse == "3")
        return extended;
    return 0;
}

}  // namespace

void Stk500::onInterimMessage(const SString&) {}

void Stk500::linePrepare()
{
    // Resizing empties the ring; a late answer to an earlier message goes with the purge.
    const int waiting = port.receiveBuffer.getCount();
    port.receiveBuffer.setSize(waiting > receiveCapacity ? waiting : receiveCapacity);
    port.purge();
}

Stk500::Answer Stk500::exchange(SMem& message, SMem& received)
{
    const int n = message.getSize();
    SMem out(0);
    const uint8_t head[headerSize] = {messageStart, sequenceNumber, uint8_t(n >> 8), uint8_t(n), token};
    out.append(head, headerSize);
    out.append(message);
    uint8_t sum = 0;
    for (int i = 0; i < out.getSize(); i++)
        sum ^= out.getBuffer()[i];
    out.append(&sum, 1);

    linePrepare();
    if (!lineWrite(out))
        return Answer::noAnswer;

    for (;;) {
        SMem header(0);
        if (!lineRead(header, headerTimeoutMs, headerSize)) {
            received = header;
            return Answer::noAnswer;
        }
        received = header;
        const uint8_t* h = header.getBuffer();
        if (h[0] != messageStart)
            return Answer::badStart;
        if (h[4] != token && h[4] != interimToken)
            return Answer::badToken;
        const int m = h[2] * 256 + h[3];
        SMem body(0);
        const int complete = lineRead(body, bodyTimeoutMs, m + 1);
        received.append(body);
        if (!complete)
            return Answer::shortBody;
        // A late answer to an earlier message carries that message's number: it is passed over,
        // and the answer to this one is waited for.
        if (h[1] != sequenceNumber) {
            debug.printf("Stk500::sendCommand(..) Antwort mit Sequenznummer %d statt %d übergangen", h[1],
                         sequenceNumber);
            received.setSize(0);
            continue;
        }
        if (h[4] == interimToken) {
            onInterimMessage(SString::fromBytes(reinterpret_cast<const char*>(body.getBuffer()), m));
            continue;
        }
        uint8_t check = 0;
        for (int i = 0; i < headerSize; i++)
            check ^= h[i];
        for (int i = 0; i < m; i++)
            check ^= body.getBuffer()[i];
        if (check != body.getBuffer()[m])
            return Answer::badChecksum;
        message.setSize(m);
        if (m)
            std::memcpy(message.getBuffer(), body.getBuffer(), size_t(m));
        return Answer::ok;
    }
}

int Stk500::sendCommand(SMem& message)
{
    if (!lineIsOpen())
        return 0;
    const SMem sent(message);
    SMem received(0);
    const Answer answer = exchange(message, received);
    sequenceNumber++;
    if (answer == Answer::ok)
        return 1;
    static const char* const reasons[] = {"", "keine Antwort", "defektes Antwortformat",
                                          "defektes Antwortformat, falscher Token", "unvollständiger Antwortbody",
                                          "falsche Checksum in Antwort"};
    SString line;
    line.format("Stk500::sendCommand(..) - Fehler: %s - ", reasons[int(answer)]);
    line += received.toHexDump(16);
    if (answer == Answer::noAnswer) {
        line.appendFormat("\tMessage: s=%d\r\n", sent.getSize());
        line += sent.toHexDump(16);
    }
    debug.print(line);
    return 0;
}

int Stk500::command(SMem& body, int checkAt)
{
    const uint8_t id = body.getBuffer()[0];
    if (!sendCommand(body))
        return 0;
    const uint8_t* a = body.getBuffer();
    const int size = body.getSize();
    if (size < 2 || a[0] != id || a[1] != STATUS_CMD_OK)
        return 0;
    if (checkAt >= 0 && (checkAt >= size || a[checkAt] != STATUS_CMD_OK))
        return 0;
    return 1;
}

int Stk500::cmdSignOn(SString& name)
{
    SMem body = bytes({CMD_SIGN_ON});
    if (!command(body))
        return 0;
    name = body.getSize() > 3 ? SString::fromBytes(reinterpret_cast<const char*>(body.getBuffer()) + 3,
                                                   body.getSize() - 3)
                              : SString();
    return 1;
}

int Stk500::cmdSetParameter(int parameter, int value)
{
    SMem body = bytes({CMD_SET_PARAMETER, uint8_t(parameter), uint8_t(value)});
    return command(body);
}

int Stk500::cmdGetParameter(int parameter, unsigned char* value)
{
    SMem body = bytes({CMD_GET_PARAMETER, uint8_t(parameter)});
    if (!command(body) || body.getSize() < 3)
        return 0;
    *value = body.getBuffer()[2];
    return 1;
}

int Stk500::cmdOsccal()
{
    SMem body = bytes({CMD_OSCCAL});
    return command(body);
}

int Stk500::cmdLoadAddress(int address)
{
    const unsigned a = unsigned(address);
    SMem body = bytes({CMD_LOAD_ADDRESS, uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a)});
    return command(body);
}

int Stk500::cmdFirmwareUpgrade()
{
    SMem body = bytes({CMD_FIRMWARE_UPGRADE});
    body.append("fwupgrade", 10);
    return command(body);
}

int Stk500::cmdEnterProgMode()
{
    debug.printf("Stk500::cmdEnterProgMode(..) cmd=0x%X", CMD_ENTER_PROGMODE_ISP);
    SMem body = bytes({CMD_ENTER_PROGMODE_ISP, 200, 100, 25, 32, 0, 0x53, 3, 0xAC, 0x53, 0x00, 0x00});
    const uint8_t id = CMD_ENTER_PROGMODE_ISP;
    if (!sendCommand(body))
        return 0;
    debug.print(body.toHexDump(16));
    return body.getSize() >= 2 && body.getBuffer()[0] == id && body.getBuffer()[1] == STATUS_CMD_OK ? 1 : 0;
}

int Stk500::cmdLeaveProgMode()
{
    SMem body = bytes({CMD_LEAVE_PROGMODE_ISP, 1, 1});
    return command(body);
}

int Stk500::cmdChipErase()
{
    SMem body = bytes({CMD_CHIP_ERASE_ISP, 55, 1, 0xAC, 0x80, 0x00, 0x00});
    return command(body);
}

int Stk500::blockCommand(uint8_t id, const SMem& block)
{
    const int n = block.getSize();
    SMem body = bytes({id, uint8_t(n >> 8), uint8_t(n), 0, 0, 0, 0, 0, 0, 0});
    body.append(block);
    return command(body);
}

int Stk500::cmdProgramFlash(const SMem& block) { return blockCommand(CMD_PROGRAM_FLASH_ISP, block); }
int Stk500::cmdProgramEeprom(const SMem& block) { return blockCommand(CMD_PROGRAM_EEPROM_ISP, block); }

int Stk500::readBlock(uint8_t id, SMem& block, int count)
{
    if (count < 0 || count > 0xFFFF)
        return 0;
    SMem body = bytes({id, uint8_t(count >> 8), uint8_t(count), 0});
    // An answer too short for count bytes fails the check, so the copy stays inside it.
    if (!command(body, count + 2))
        return 0;
    block.setSize(count);
    if (count)
        std::memcpy(block.getBuffer(), body.getBuffer() + 2, size_t(count));
    return 1;
}

int Stk500::cmdReadFlash(SMem& block, int count) { return readBlock(CMD_READ_FLASH_ISP, block, count); }
int Stk500::cmdReadEeprom(SMem& block, int count) { return readBlock(CMD_READ_EEPROM_ISP, block, count); }

int Stk500::cmdProgramFuse(const SString& fuse, int value)
{
    SMem body = bytes({CMD_PROGRAM_FUSE_ISP, 0xAC, fuseSelect(fuse, 0xA0, 0xA8, 0xA4), 0x00, uint8_t(value)});
    return command(body, 2);
}

int Stk500::readByte(uint8_t id, const uint8_t instruction[4], unsigned char* value, SMem* answer)
{
    SMem body = bytes({id, 4, instruction[0], instruction[1], instruction[2], instruction[3]});
    const int ok = command(body, 3);
    if (answer)
        *answer = body;
    if (ok)
        *value = body.getBuffer()[2];
    return ok;
}

int Stk500::cmdReadFuse(const SString& fuse, unsigned char* value)
{
    const uint8_t instruction[4] = {fuseSelect(fuse, 0x50, 0x58, 0x50), fuseSelect(fuse, 0x00, 0x08, 0x08), 0, 0};
    SMem answer(0);
    const int ok = readByte(CMD_READ_FUSE_ISP, instruction, value, &answer);
    SString line;
    line.format("Stk500::cmdReadFuse(..) fuse=%s, ok=%d\r\n", static_cast<const char*>(fuse), ok);
    debug.print(line + answer.toHexDump(16));
    return ok;
}

int Stk500::cmdProgramLock(int value)
{
    SMem body = bytes({CMD_PROGRAM_LOCK_ISP, 0xAC, 0xE0, 0x00, uint8_t(value)});
    return command(body, 2);
}

int Stk500::cmdReadLock(unsigned char* value)
{
    const uint8_t instruction[4] = {0x58, 0x00, 0x00, 0x00};
    SMem answer(0);
    const int ok = readByte(CMD_READ_LOCK_ISP, instruction, value, &answer);
    if (answer.getSize())
        debug.print(SString("Stk500::cmdReadLock(..)\r\n") + answer.toHexDump(16));
    return ok;
}

int Stk500::cmdReadSignature(int index, unsigned char* value)
{
    const uint8_t instruction[4] = {0x30, 0x00, uint8_t(index), 0x00};
    return readByte(CMD_READ_SIGNATURE_ISP, instruction, value);
}

int Stk500::cmdReadOsccal(int index, unsigned char* value)
{
    const uint8_t instruction[4] = {0x38, 0x00, uint8_t(index), 0x00};
    return readByte(CMD_READ_OSCCAL_ISP, instruction, value);
}

int Stk500::cmdSpiMulti(SMem& data, int numRx, int rxStart)
{
    if (numRx < 0 || numRx > 255 || data.getSize() > 255)
        return 0;
    SMem body = bytes({CMD_SPI_MULTI, uint8_t(data.getSize()), uint8_t(numRx), uint8_t(rxStart)});
    body.append(data);
    if (!command(body, numRx + 2))
        return 0;
    data.setSize(numRx);
    if (numRx)
        std::memcpy(data.getBuffer(), body.getBuffer() + 2, size_t(numRx));
    return 1;
}

int Stk500::cmdSetControlStack(const SMem& stack)
{
    if (stack.getSize() < 32)
        return 0;
    SMem body = bytes({CMD_SET_CONTROL_STACK});
    body.append(stack.getBuffer(), 32);
    return command(body);
}
