// Test helper: runs the simboard program in a temporary folder and reads its memories back.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rig {

class SimBoard {
public:
    struct Config {
        std::string mcu = "atmega328p";
        uint32_t frequency = 16000000;
        std::vector<std::string> images;  // Intel HEX files, loaded in order
        std::vector<uint8_t> flash;       // initial raw flash (e.g. an earlier flash())
        std::vector<uint8_t> eeprom;      // initial raw EEPROM
        bool waitOpen = true;             // held in reset until a client opens the port
        // A programmer peer and its options, run in place of simboard (the memory and image
        // fields then do not apply); it takes the same port and dump options.
        std::vector<std::string> peer;
    };

    explicit SimBoard(Config config);
    SimBoard(const SimBoard&) = delete;
    SimBoard& operator=(const SimBoard&) = delete;
    // Stops a board still running and removes the folder.
    ~SimBoard();

    // Starts the board and returns once its port link exists (at most timeoutMs);
    // false with the reason in error() when it could not start.
    bool start(int timeoutMs = 10000);
    // Path of the symlink to the board's pseudo-terminal.
    const std::string& port() const { return portPath; }
    const std::string& folder() const { return folderPath; }
    bool isRunning() const { return pid > 0; }

    // Ends the board (SIGTERM), waits for it and reads its dumps; its exit status, or -1.
    int stop();
    // Waits at most timeoutMs for a board that ends by itself; true once it has ended.
    bool waitExit(int timeoutMs);

    // The memories as the board left them (after stop() or waitExit()).
    const std::vector<uint8_t>& flash() const { return flashDump; }
    const std::vector<uint8_t>& eeprom() const { return eepromDump; }
    // Low, high, extended fuse and the lock bits.
    const std::vector<uint8_t>& fuses() const { return fusesDump; }
    // What the board wrote on its standard error.
    std::string log() const;
    const std::string& error() const { return errorText; }
    int exitStatus() const { return status; }

    // Path of a firmware built in tests/rig ("echo_atmega328p_115200.hex", "optiboot_atmega328.hex").
    static std::string firmware(const std::string& name);
    // The programmer peer program with its in-memory chip: AVR910 unless told another protocol
    // (see tests/rig/programmer_peer.cpp).
    static std::string programmerPeer();
    // The simregs program: a firmware run for a number of cycles, its registers and I/O printed.
    static std::string registerReader();
    // Debian's STK500v2 bootloader for the ATmega2560.
    static std::string stk500v2Mega2560();

private:
    void reap(int rawStatus);

    Config config;
    std::string folderPath;
    std::string portPath;
    std::string errorText;
    pid_t pid = -1;
    int pidFd = -1;
    int status = -1;
    std::vector<uint8_t> flashDump, eepromDump, fusesDump;
};

// The maker's USB programmer in front of a board: the programmer peer's command channel, which
// forwards the data connection to the board's port.
inline SimBoard::Config commandChannelTo(const SimBoard& board)
{
    SimBoard::Config config;
    config.peer = {SimBoard::programmerPeer(), "--channel", "--forward", board.port()};
    return config;
}

}  // namespace rig
