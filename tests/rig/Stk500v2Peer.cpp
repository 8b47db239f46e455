// The STK500v2 peer's message framing, command answers and ISP instruction set.
#include "rig/Stk500v2Peer.h"

#include <cstring>

#include "TELBO_BRENNIX_PKG/Stk500Codes.h"

using namespace stk500;

namespace rig {

Stk500v2Peer::Stk500v2Peer(TargetChip& chip_, Options options_, Get get, Put put)
    : chip(chip_), options(std::move(options_)), input(std::move(get)), output(std::move(put))
{
    parameters[PARAM_HW_VER] = 2;
    parameters[PARAM_SW_MAJOR] = options.swMajor;
    parameters[PARAM_SW_MINOR] = options.swMinor;
    parameters[PARAM_VTARGET] = 50;
    parameters[0x95] = 50;  // VADJUST
    parameters[PARAM_SCK_DURATION] = 2;
    parameters[PARAM_TOPCARD_DETECT] = 0xFF;
}

void Stk500v2Peer::run(std::FILE* log)
{
    uint8_t sequence;
    std::vector<uint8_t> body;
    while (receive(sequence, body)) {
        if (body.empty() || (options.silentAfter >= 0 && received++ >= options.silentAfter))
            continue;
        const bool wasProgramming = programming;
        const std::vector<uint8_t> reply = answer(sequence, body);
        send(sequence, token, reply, ++answers == options.damageAnswer);
        if (programming != wasProgramming) {
            std::fprintf(log, programming ? "programming mode on\n" : "programming mode off\n");
            std::fflush(log);
        }
    }
}

int Stk500v2Peer::next()
{
    if (held.empty())
        return input();
    const int c = held.front();
    held.pop_front();
    return c;
}

// Hunts for a start byte, so that garbage between messages is skipped (a lone ESC before a
// message included: a header with a wrong token is scanned again from its second byte); a
// message with a wrong checksum is dropped as the programmer does.
bool Stk500v2Peer::receive(uint8_t& sequence, std::vector<uint8_t>& body)
{
    for (;;) {
        int c;
        while ((c = next()) != messageStart)
            if (c < 0)
                return false;
        uint8_t head[headerSize] = {messageStart};
        for (int i = 1; i < headerSize; i++) {
            if ((c = next()) < 0)
                return false;
            head[i] = uint8_t(c);
        }
        if (head[4] != token) {
            held.insert(held.begin(), head + 1, head + headerSize);
            continue;
        }
        const size_t size = size_t(head[2]) << 8 | head[3];
        body.assign(size, 0);
        uint8_t sum = 0;
        for (uint8_t b : head)
            sum ^= b;
        for (auto& b : body) {
            if ((c = next()) < 0)
                return false;
            b = uint8_t(c);
            sum ^= b;
        }
        if ((c = next()) < 0)
            return false;
        if (uint8_t(c) == sum) {
            sequence = head[1];
            return true;
        }
    }
}

void Stk500v2Peer::send(uint8_t sequence, uint8_t tokenByte, const std::vector<uint8_t>& body, bool damage)
{
    std::vector<uint8_t> out = {messageStart, sequence, uint8_t(body.size() >> 8), uint8_t(body.size()), tokenByte};
    out.insert(out.end(), body.begin(), body.end());
    uint8_t sum = 0;
    for (uint8_t b : out)
        sum ^= b;
    out.push_back(damage ? uint8_t(~sum) : sum);
    output(out.data(), out.size());
}

std::array<uint8_t, 4> Stk500v2Peer::isp(const uint8_t* c)
{
    std::array<uint8_t, 4> r = {0, c[0], c[1], 0};
    const uint32_t word = uint32_t(c[1]) << 8 | c[2];
    switch (c[0]) {
    case 0x30: r[3] = chip.layout().signature[c[2] % 3]; break;
    case 0x38: r[3] = chip.calibration(c[2]); break;
    case 0x50: r[3] = c[1] == 0x08 ? chip.fuse(2) : chip.fuse(0); break;
    case 0x58: r[3] = c[1] == 0x08 ? chip.fuse(1) : chip.lock(); break;
    case 0xAC:
        switch (c[1]) {
        case 0x80: chip.chipErase(); break;
        case 0xA0: chip.setFuse(0, c[3]); break;
        case 0xA8: chip.setFuse(1, c[3]); break;
        case 0xA4: chip.setFuse(2, c[3]); break;
        case 0xE0: chip.programLock(c[3]); break;
        default: break;
        }
        break;
    case 0x20: case 0x28: r[3] = chip.readFlash(word * 2 + (c[0] == 0x28)); break;
    case 0x40: case 0x48: chip.loadPageByte(word * 2 + (c[0] == 0x48), c[3]); break;
    case 0x4C: chip.commitPage(word * 2); break;
    case 0xA0: r[3] = chip.readEeprom(word); break;
    case 0xC0: chip.writeEeprom(word, c[3]); break;
    case 0xC1: eepromPage[c[2] & 3] = c[3]; break;
    case 0xC2:
        for (uint32_t i = 0; i < 4; i++)
            chip.writeEeprom((word & ~3u) + i, eepromPage[i]);
        break;
    default: break;
    }
    return r;
}

// Bytes go through the page buffer; a page is written when the data leaves it and at the
// end of the block, unless page mode without its write flag asks only to load.
void Stk500v2Peer::programFlash(const uint8_t* data, uint32_t count, uint8_t mode)
{
    const uint32_t start = address * 2, page = chip.layout().pageSize;
    for (uint32_t i = 0; i < count; i++) {
        chip.loadPageByte(start + i, data[i]);
        if ((start + i + 1) % page == 0)
            chip.commitPage(start + i);
    }
    if (count && chip.pageBufferDirty() && (!(mode & 0x01) || (mode & 0x80)))
        chip.commitPage(start + count - 1);
    address += (count + 1) / 2;
}

std::vector<uint8_t> Stk500v2Peer::answer(uint8_t sequence, const std::vector<uint8_t>& body)
{
    const uint8_t id = body[0];
    auto at = [&](size_t i) -> uint8_t { return i < body.size() ? body[i] : 0; };
    auto interim = [&] {
        if (!options.interim.empty())
            send(sequence, interimToken, std::vector<uint8_t>(options.interim.begin(), options.interim.end()));
    };
    std::vector<uint8_t> ok = {id, STATUS_CMD_OK};
    const std::vector<uint8_t> failed = {id, STATUS_CMD_FAILED};
    const uint32_t count = uint32_t(at(1)) << 8 | at(2);
    switch (id) {
    case CMD_SIGN_ON: {
        const std::string name = signOnName;
        ok.push_back(uint8_t(name.size()));
        ok.insert(ok.end(), name.begin(), name.end());
        return ok;
    }
    case CMD_SET_PARAMETER:
        parameters[at(1)] = at(2);
        return ok;
    case CMD_GET_PARAMETER:
        ok.push_back(parameters[at(1)]);
        return ok;
    case CMD_OSCCAL:
        return ok;
    case CMD_LOAD_ADDRESS:
        address = (uint32_t(at(1)) << 24 | uint32_t(at(2)) << 16 | uint32_t(at(3)) << 8 | at(4)) & 0x7FFFFFFF;
        return ok;
    case CMD_ENTER_PROGMODE_ISP: {
        interim();
        const uint8_t enable[4] = {at(8), at(9), at(10), at(11)};
        programming = enable[0] == 0xAC && enable[1] == 0x53 && isp(enable)[2] == 0x53;
        return programming ? ok : failed;
    }
    case CMD_LEAVE_PROGMODE_ISP:
        programming = false;
        return ok;
    case CMD_CHIP_ERASE_ISP:
        if (!programming)
            return failed;
        interim();
        chip.chipErase();
        return ok;
    case CMD_PROGRAM_FLASH_ISP:
    case CMD_PROGRAM_EEPROM_ISP:
        if (!programming || body.size() < 10 + count)
            return failed;
        if (id == CMD_PROGRAM_FLASH_ISP) {
            programFlash(body.data() + 10, count, at(3));
        } else {
            for (uint32_t i = 0; i < count; i++) {
                const int64_t at = address + i, swap = options.swapEeprom;
                const bool swapped = swap >= 0 && (at == swap || at == swap + 1);
                chip.writeEeprom(uint32_t(swapped ? 2 * swap + 1 - at : at), body[10 + i]);
            }
            address += count;
        }
        return ok;
    case CMD_READ_FLASH_ISP:
    case CMD_READ_EEPROM_ISP:
        if (!programming)
            return failed;
        for (uint32_t i = 0; i < count; i++)
            ok.push_back(id == CMD_READ_FLASH_ISP ? chip.readFlash(address * 2 + i) : chip.readEeprom(address + i));
        address += id == CMD_READ_FLASH_ISP ? (count + 1) / 2 : count;
        ok.push_back(STATUS_CMD_OK);
        return ok;
    case CMD_PROGRAM_FUSE_ISP:
    case CMD_PROGRAM_LOCK_ISP: {
        if (!programming)
            return failed;
        const uint8_t instruction[4] = {at(1), at(2), at(3), at(4)};
        isp(instruction);
        ok.push_back(STATUS_CMD_OK);
        return ok;
    }
    case CMD_READ_FUSE_ISP:
    case CMD_READ_LOCK_ISP:
    case CMD_READ_SIGNATURE_ISP:
    case CMD_READ_OSCCAL_ISP: {
        if (!programming)
            return failed;
        const uint8_t instruction[4] = {at(2), at(3), at(4), at(5)};
        ok.push_back(isp(instruction)[(at(1) - 1) & 3]);
        ok.push_back(STATUS_CMD_OK);
        return ok;
    }
    case CMD_SPI_MULTI: {
        if (!programming)
            return failed;
        const size_t tx = at(1), rx = at(2), rxStart = at(3);
        std::vector<uint8_t> received;
        for (size_t i = 0; i + 4 <= tx && 4 + i + 4 <= body.size(); i += 4) {
            const auto r = isp(body.data() + 4 + i);
            received.insert(received.end(), r.begin(), r.end());
        }
        for (size_t i = 0; i < rx; i++)
            ok.push_back(rxStart + i < received.size() ? received[rxStart + i] : 0);
        ok.push_back(STATUS_CMD_OK);
        return ok;
    }
    default:
        return {id, STATUS_CMD_UNKNOWN};
    }
}

}  // namespace rig
