// Programmer peer on a pseudo-terminal: an AVR910, STK500v2 or Pro programmer with an in-memory chip, optionally behind the command channel, or one of the maker's bootloaders.
//
//   programmer_peer --pty LINK [--chip atmega8|atmega328p] [--version XY] [--block N] [--no-autoinc]
//               [--zero-block] [--channel] [--mini] [--mini-type L] [--firmware-out BIN]
//               [--forward PATH] [--flash-in BIN] [--eeprom-in BIN] [--fuses-in BIN]
//               [--flash-out BIN] [--eeprom-out BIN] [--fuses-out BIN]
//               [--protocol avr910|stk500v2|pro|control|boot] [--interim TEXT] [--damage N]
//               [--silent-after N] [--corrupt N] [--swap-eeprom N] [--pace BAUD] [--boot-version V]
//               [--boot-block N] [--boot-capacity N] [--boot-baud N]
//
// --zero-block claims block mode with a block size of 0.
// --pace BAUD gives every byte 10 bit times on the line; at the end the peer writes the bytes
// it received and sent ("bytes in N out M") on standard error.
// --protocol stk500v2 answers AVR068 messages (with --interim, --damage, --silent-after and
// --swap-eeprom: EEPROM bytes N and N + 1 are stored swapped), pro the
// Pro's line protocol (with --silent-after and --corrupt: the first N flash bytes are written with
// bit 0 cleared); both note entering and leaving programming mode on standard error.
// --protocol control answers as the maker's bootloader board, boot as the maker's serial
// bootloader (the --boot-... options set the data it reports).
// --mini puts the mini programmer's command channel in front (its firmware letter follows the
// protocol, avr910 'a' and stk500v2 's', or --mini-type). After its 'R', or the Pro's
// "@main bootloader", the peer answers as the maker's serial bootloader of the programmer's own
// controller, whose flash goes to --firmware-out at the end.
// --channel puts the command channel in front, whose mode and supply changes are noted on standard
// error ("mode d supply on"); --forward PATH (with --channel) hands the
// programming bytes to another serial line (a simulated board) instead of the in-memory
// chip. On SIGTERM the peer writes the chip's memories as the simulated boards do (the fuses
// file holds low, high, extended fuse and lock bits, as --fuses-in reads them) and ends with
// status 0.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "device/ProgrammerCodes.h"
#include "rig/Avr910Peer.h"
#include "rig/CommandChannelPeer.h"
#include "rig/BootloaderPeer.h"
#include "rig/ControlBoardPeer.h"
#include "rig/ProPeer.h"
#include "rig/Stk500v2Peer.h"
#include "rig/TargetChip.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void onStop(int) { stopRequested = 1; }

struct Options {
    std::string link, chip = "atmega8", forward, flashIn, eepromIn, fusesIn, flashOut, eepromOut, fusesOut, firmwareOut;
    rig::Avr910Peer::Options peer;
    rig::Stk500v2Peer::Options stk500;
    rig::ProPeer::Options pro;
    std::string protocol = "avr910";
    // Bytes take their time on the line at this rate, one direction at a time; 0: no pacing.
    long pace = 0;
    bool channel = false;
    bool mini = false;
    char miniType = 0;
    rig::BootloaderPeer::Options bootOptions;
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--channel") { o.channel = true; continue; }
        if (a == "--mini") { o.mini = o.channel = true; continue; }
        if (a == "--no-autoinc") { o.peer.autoIncrement = false; continue; }
        if (a == "--zero-block") { o.peer.zeroBlock = true; continue; }
        if (!v)
            return false;
        i++;
        if (a == "--pty") o.link = v;
        else if (a == "--chip") o.chip = v;
        else if (a == "--forward") o.forward = v;
        else if (a == "--flash-in") o.flashIn = v;
        else if (a == "--eeprom-in") o.eepromIn = v;
        else if (a == "--fuses-in")
            o.fusesIn = v;
        else if (a == "--flash-out") o.flashOut = v;
        else if (a == "--eeprom-out") o.eepromOut = v;
        else if (a == "--fuses-out") o.fusesOut = v;
        else if (a == "--firmware-out") o.firmwareOut = v;
        else if (a == "--mini-type" && std::strlen(v) == 1) o.miniType = v[0];
        else if (a == "--boot-version") o.bootOptions.version = v;
        else if (a == "--boot-block") o.bootOptions.blockSize = std::atoi(v);
        else if (a == "--boot-capacity") o.bootOptions.capacity = std::atoi(v);
        else if (a == "--boot-baud") o.bootOptions.newBaudRate = std::atoi(v);
        else if (a == "--protocol") o.protocol = v;
        else if (a == "--interim") o.stk500.interim = v;
        else if (a == "--damage") o.stk500.damageAnswer = std::atoi(v);
        else if (a == "--silent-after") o.stk500.silentAfter = o.pro.silentAfter = std::atoi(v);
        else if (a == "--corrupt") o.pro.corrupt = std::atoi(v);
        else if (a == "--swap-eeprom") o.stk500.swapEeprom = std::atoi(v);
        else if (a == "--pace") o.pace = std::atol(v);
        else if (a == "--block") o.peer.blockSize = uint16_t(std::atoi(v));
        else if (a == "--version" && std::strlen(v) == 2) { o.peer.version[0] = v[0]; o.peer.version[1] = v[1]; }
        else return false;
    }
    return !o.link.empty() && (o.chip == "atmega8" || o.chip == "atmega328p") &&
           (o.protocol == "avr910" || o.protocol == "stk500v2" || o.protocol == "pro" || o.protocol == "control" || o.protocol == "boot");
}

// A stop ends a write that waits: the peer must end when its board is stopped.
void writeAll(int fd, const uint8_t* data, size_t count)
{
    while (count) {
        const ssize_t n = write(fd, data, count);
        if (n < 0 && errno == EINTR && !stopRequested)
            continue;
        if (n <= 0)
            return;
        data += n;
        count -= size_t(n);
    }
}

// Writes what the descriptor takes now, without waiting; the number of bytes written.
size_t writeNow(int fd, const uint8_t* data, size_t count)
{
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const ssize_t n = write(fd, data, count);
    fcntl(fd, F_SETFL, flags);
    return n > 0 ? size_t(n) : 0;
}

void makeRaw(int fd)
{
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
}

std::vector<uint8_t> load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (!path.empty())
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
}

void dump(const Options& o, const rig::TargetChip& chip)
{
    save(o.flashOut, chip.flash());
    save(o.eepromOut, chip.eeprom());
    save(o.fusesOut, {chip.fuse(0), chip.fuse(1), chip.fuse(2), chip.lock()});
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o) || (!o.forward.empty() && !o.channel)) {
        std::fprintf(stderr,
                     "usage: programmer_peer --pty LINK [--chip atmega8|atmega328p] [--version XY] "
                     "[--block N] [--no-autoinc] [--zero-block] [--channel] [--mini] [--mini-type L] "
                     "[--firmware-out BIN] [--forward PATH] [--flash-in BIN] "
                     "[--eeprom-in BIN] [--fuses-in BIN] [--flash-out BIN] [--eeprom-out BIN] [--fuses-out BIN] "
                     "[--protocol avr910|stk500v2|pro|control|boot] [--interim TEXT] [--damage N] "
                     "[--silent-after N] [--corrupt N] [--swap-eeprom N] [--pace BAUD] [--boot-version V] "
                     "[--boot-block N] [--boot-capacity N] [--boot-baud N]\n");
        return 2;
    }
    struct sigaction sa{};
    sa.sa_handler = onStop;  // no SA_RESTART: a blocked read returns with EINTR
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) || unlockpt(master))
        return 2;
    const std::string slave = ptsname(master);
    // Holding the slave open keeps the master readable between two clients.
    const int keep = open(slave.c_str(), O_RDWR | O_NOCTTY);
    makeRaw(keep);
    unlink(o.link.c_str());
    if (keep < 0 || symlink(slave.c_str(), o.link.c_str()))
        return 2;

    int target = -1;
    if (!o.forward.empty()) {
        target = open(o.forward.c_str(), O_RDWR | O_NOCTTY);
        if (target < 0)
            return 2;
        makeRaw(target);
    }

    rig::TargetChip::Layout layout = o.chip == "atmega8" ? rig::TargetChip::atmega8() : rig::TargetChip::atmega328p();
    // A chip programmed before: its fuses and lock bits as the fuses dump holds them.
    const auto fuses = o.fusesIn.empty() ? std::vector<uint8_t>() : load(o.fusesIn);
    for (size_t i = 0; i < fuses.size() && i < 4; i++)
        (i < 3 ? layout.fuses[i] : layout.lock) = uint8_t(fuses[i] | ~layout.usedBits[i]);
    rig::TargetChip chip(layout);
    if (!o.flashIn.empty()) {
        const auto bytes = load(o.flashIn);
        chip.writeFlash(0, bytes.data(), uint32_t(std::min<size_t>(bytes.size(), chip.flash().size())));
    }
    if (!o.eepromIn.empty()) {
        const auto bytes = load(o.eepromIn);
        for (size_t i = 0; i < bytes.size(); i++)
            chip.writeEeprom(uint32_t(i), bytes[i]);
    }
    long bytesIn = 0, bytesOut = 0;
    auto lineTime = [&](size_t count) {
        if (o.pace > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(long(count) * 10000000L / o.pace));
    };
    auto toHost = [&](const uint8_t* data, size_t count) {
        lineTime(count);
        writeAll(master, data, count);
        bytesOut += long(count);
    };
    rig::CommandChannelPeer::Options channelOptions;
    if (o.mini) {
        channelOptions.dialect = rig::CommandChannelPeer::Dialect::Mini;
        channelOptions.firmware = o.miniType         ? o.miniType
                                   : o.protocol == "stk500v2" ? MINI_FIRMWARE_STK500
                                                              : MINI_FIRMWARE_AVR911;
    }
    rig::CommandChannelPeer channel(toHost, channelOptions);
    std::deque<uint8_t> pending;
    // Set once the programmer switched into its bootloader: bytes no longer pass the channel.
    bool booting = false;

    // Reads host bytes into pending (through the channel when there is one); false once stopped.
    auto receive = [&]() {
        // A stop that comes between the flag test and a blocking read would be missed.
        pollfd p = {master, POLLIN, 0};
        while (!stopRequested && poll(&p, 1, channel.holding() ? 5 : 50) == 0) {
            // A line gone quiet ends a prefix that had begun: its bytes were data.
            if (channel.holding()) {
                std::vector<uint8_t> passed;
                channel.release(passed);
                pending.insert(pending.end(), passed.begin(), passed.end());
                return true;
            }
        }
        if (stopRequested)
            return false;
        uint8_t buffer[256];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            return !stopRequested && (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EIO));
        bytesIn += n;
        lineTime(size_t(n));
        std::vector<uint8_t> passed;
        for (ssize_t i = 0; i < n; i++) {
            if (o.channel && !booting) {
                const char mode = channel.mode();
                const bool supply = channel.supplyOn();
                channel.feed(buffer[i], passed);
                if (mode != channel.mode() || supply != channel.supplyOn()) {
                    std::fprintf(stderr, "mode %c supply %s\n", channel.mode(), channel.supplyOn() ? "on" : "off");
                    std::fflush(stderr);
                }
            } else {
                passed.push_back(buffer[i]);
            }
        }
        pending.insert(pending.end(), passed.begin(), passed.end());
        return true;
    };

    if (target >= 0) {
        // The board's bytes that the host's side has no room for yet. While the host does not read
        // (its data connection closed, the port held for commands), the board waits and its own
        // queue holds or drops what comes, as its line would; the channel goes on answering.
        std::vector<uint8_t> toHostWaiting;
        while (!stopRequested) {
            const bool waiting = !toHostWaiting.empty();
            pollfd fds[2] = {{master, short(POLLIN | (waiting ? POLLOUT : 0)), 0},
                             {target, short(waiting ? 0 : POLLIN), 0}};
            if (poll(fds, 2, 50) <= 0)
                continue;
            if ((fds[0].revents & POLLIN) && receive()) {
                std::vector<uint8_t> out(pending.begin(), pending.end());
                pending.clear();
                writeAll(target, out.data(), out.size());
            }
            if (fds[0].revents & POLLOUT) {
                const size_t n = writeNow(master, toHostWaiting.data(), toHostWaiting.size());
                toHostWaiting.erase(toHostWaiting.begin(), toHostWaiting.begin() + long(n));
            }
            if (fds[1].revents & POLLIN) {
                uint8_t buffer[256];
                const ssize_t n = read(target, buffer, sizeof buffer);
                if (n > 0) {
                    const size_t written = writeNow(master, buffer, size_t(n));
                    toHostWaiting.assign(buffer + written, buffer + n);
                } else if (n == 0 || errno != EINTR) {
                    break;
                }
            }
        }
    } else {
        // The programmer's firmware ends when it is told to switch into its bootloader.
        auto get = [&]() -> int {
            for (;;) {
                if (!booting && channel.bootloaderRequested())
                    return -1;
                if (!pending.empty())
                    break;
                if (stopRequested || !receive())
                    return -1;
            }
            const int c = pending.front();
            pending.pop_front();
            return c;
        };
        // -2 when nothing came within timeoutMs.
        auto getTimed = [&](int timeoutMs) -> int {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
            while (pending.empty()) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now()).count();
                if (stopRequested)
                    return -1;
                if (left <= 0)
                    return -2;
                pollfd p = {master, POLLIN, 0};
                if (poll(&p, 1, int(std::min<long>(left, 50))) > 0 && !receive())
                    return -1;
            }
            const int c = pending.front();
            pending.pop_front();
            return c;
        };
        bool proBootloader = false;
        if (o.protocol == "pro") {
            rig::ProPeer pro(chip, o.pro, get, toHost);
            pro.run(stderr);
            proBootloader = pro.bootloaderRequested();
        } else if (o.protocol == "stk500v2") {
            rig::Stk500v2Peer(chip, o.stk500, get, toHost).run(stderr);
        } else if (o.protocol == "control") {
            rig::ControlBoardPeer(chip, getTimed, toHost).run();
        } else if (o.protocol == "boot") {
            rig::BootloaderPeer(chip, o.bootOptions, get, toHost).run();
        } else {
            rig::Avr910Peer(chip, o.peer, get, toHost).run();
        }
        if (!stopRequested && (proBootloader || channel.bootloaderRequested())) {
            // The programmer's own controller, as the maker's bootloader reports it.
            rig::TargetChip own(rig::TargetChip::atmega328p());
            booting = true;
            pending.clear();
            std::fprintf(stderr, "bootloader\n");
            std::fflush(stderr);
            rig::BootloaderPeer(own, o.bootOptions, get, toHost).run();
            save(o.firmwareOut, own.flash());
        }
    }
    dump(o, chip);
    std::fprintf(stderr, "bytes in %ld out %ld\n", bytesIn, bytesOut);
    unlink(o.link.c_str());
    return 0;
}
