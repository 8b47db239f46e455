// The Pro peer's line reader, mode switch and command answers.
#include "rig/ProPeer.h"

#include <cstring>
#include <sstream>

#include "device/ProgrammerCodes.h"

namespace rig {

namespace {

const uint8_t prefix[PROG_ESCAPE_LENGTH] = PROG_ESCAPE_PREFIX;

std::string hex(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

}  // namespace

ProPeer::ProPeer(TargetChip& chip_, Options options_, Get get, Put put)
    : chip(chip_), options(options_), input(std::move(get)), output(std::move(put))
{
}

void ProPeer::reply(const std::string& line)
{
    send(line + "\r\n");
}

void ProPeer::run(std::FILE* log)
{
    std::string line;
    while (!bootloader) {
        const int c = input();
        if (c < 0)
            return;
        line += char(c);
        // The escape prefix and its letter switch the mode, whatever came before on the line.
        if (line.size() > PROG_ESCAPE_LENGTH &&
            std::memcmp(line.data() + line.size() - PROG_ESCAPE_LENGTH - 1, prefix, PROG_ESCAPE_LENGTH) == 0) {
            const char letter = line.back();
            if (options.silentAfter != 0)
                send(std::string(PROG_MODE_ACK_1) + letter + "\r\n");
            line.clear();
            continue;
        }
        if (c == PROG_ESC) {
            line.pop_back();
            continue;
        }
        if (c != '\n')
            continue;
        line.pop_back();
        if (options.silentAfter < 0 || answered++ < options.silentAfter)
            command(line, log);
        line.clear();
    }
}

std::string ProPeer::fuseValues(const std::string& letters)
{
    std::string values;
    for (char l : letters) {
        const int v = l == '1' ? chip.fuse(0) : l == '2' ? chip.fuse(1) : l == '3' ? chip.fuse(2) : chip.lock();
        values += (values.empty() ? "" : " ") + hex(v);
    }
    return values;
}

// The device asks for blocks with "send n" and takes them raw; a flash burn erases first.
bool ProPeer::burn(bool flash, int size)
{
    if (flash)
        chip.chipErase();
    int done = 0;
    while (done < size) {
        const int n = std::min(options.sendBlock, size - done);
        reply("ok,send " + std::to_string(n));
        std::string bytes;
        for (int i = 0; i < n; i++) {
            const int c = input();
            if (c < 0)
                return false;
            bytes += char(c);
        }
        for (int i = 0; i < n; i++) {
            const uint32_t a = uint32_t(done + i);
            uint8_t b = uint8_t(bytes[size_t(i)]);
            if (flash && int(a) < options.corrupt)
                b &= 0xFE;
            if (flash)
                chip.writeFlash(a, &b, 1);
            else
                chip.writeEeprom(a, b);
        }
        done += n;
    }
    reply("ok");
    return true;
}

void ProPeer::command(const std::string& line, std::FILE* log)
{
    std::istringstream in(line);
    std::string word, arg;
    in >> word;
    int a = 0, b = 0;
    auto sum = [&](bool flash) {
        int s = 0;
        for (int i = a; i < a + b; i++)
            s += flash ? chip.readFlash(uint32_t(i)) : chip.readEeprom(uint32_t(i));
        reply("ok," + std::to_string(s));
    };
    if (word == "m:prog" || word == "m:main") {
        reply("ok");
    } else if (word == "enterPm" || word == "leavePm") {
        programming = word == "enterPm";
        std::fprintf(log, programming ? "programming mode on\n" : "programming mode off\n");
        std::fflush(log);
        reply("ok");
    } else if (word == "@prog" || word == "@main") {
        in >> arg;
        std::string rest;
        in >> rest;
        if (arg == "readSig") {
            const auto& s = chip.layout().signature;
            char text[16];
            std::snprintf(text, sizeof text, "0x%02x%02x%02x", s[0], s[1], s[2]);
            reply(std::string("ok,") + text);
        } else if (arg == "ver") {
            // The search shows what follows the first ", ".
            reply("ok,kelvoUSB Pro, 1.07");
        } else if (arg == "bootloader") {
            reply("ok");
            bootloader = true;
        } else if (arg == "ispSpeed" || arg == "parSpeed") {
            int& speed = arg == "ispSpeed" ? ispSpeed : parSpeed;
            if (rest == "scan") {
                for (int s : {500000, 250000, 125000})
                    reply(std::string(1, char(PRO_INTERIM_MARK)) + std::to_string(s) + " ok");
                speed = 125000;
            } else if (!rest.empty()) {
                speed = std::atoi(rest.c_str());
            }
            reply("ok," + std::to_string(speed));
        } else {
            reply("error,unbekannt");
        }
    } else if (!programming && word != "") {
        reply("error,kein Programmiermodus");
    } else if (word == "readFlash" || word == "readEeprom") {
        in >> a >> b;
        std::string bytes;
        for (int i = a; i < a + b; i++)
            bytes += char(word == "readFlash" ? chip.readFlash(uint32_t(i)) : chip.readEeprom(uint32_t(i)));
        send(bytes);
        reply("ok");
    } else if (word == "sumFlash" || word == "sumEeprom") {
        in >> a >> b;
        sum(word == "sumFlash");
    } else if (word == "burnFlash" || word == "burnEeprom") {
        in >> a >> b;
        burn(word == "burnFlash", b);
    } else if (word == "burnFuseLock") {
        std::string value;
        in >> arg >> value;
        const int v = int(std::strtol(value.c_str(), nullptr, 16));
        if (arg == "L")
            chip.programLock(uint8_t(v));
        else
            chip.setFuse(arg[0] - '1', uint8_t(v));
        reply("ok");
    } else if (word == "readFuseLock") {
        in >> arg;
        reply("ok," + fuseValues(arg));
    } else if (word == "readCalibration") {
        in >> arg;
        std::string values;
        for (char d : arg)
            values += (values.empty() ? "" : " ") + hex(chip.calibration(uint32_t(d - '0')));
        reply("ok," + values);
    } else if (!word.empty()) {
        reply("error,unbekannt");
    }
}

}  // namespace rig
