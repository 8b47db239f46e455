// The USB programmers' command channel as their firmware answers it: escape-prefix commands for mode, supply, reset, version and, on the mini programmer, firmware type and bootloader.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/ProgrammerCodes.h"

namespace rig {

// Bytes that are no command pass on to the programmer behind the channel. The second-generation
// programmer (Kvu2) answers "OK"/"ERR" lines and passes bytes in programming mode and in data
// mode only (dropping them in quiet mode); the mini programmer (Mini) answers with its
// acknowledgement codes and always passes bytes. Bytes that began to look like the prefix and
// turned out not to be are passed on as they came.
class CommandChannelPeer {
public:
    enum class Dialect { Kvu2, Mini };
    struct Options {
        Dialect dialect = Dialect::Kvu2;
        // The mini programmer's answer to 't' (its firmware letter).
        char firmware = MINI_FIRMWARE_AVR911;
    };
    using Put = std::function<void(const uint8_t*, size_t)>;
    explicit CommandChannelPeer(Put put);
    CommandChannelPeer(Put put, Options options);

    // One received byte; appends what the programmer behind the channel gets to passed.
    void feed(uint8_t byte, std::vector<uint8_t>& passed);

    // True while the last bytes may still become a prefix; release hands them on as data.
    bool holding() const { return matched > 0; }
    void release(std::vector<uint8_t>& passed);

    char mode() const { return currentMode; }
    bool supplyOn() const { return supply; }
    int resets() const { return resetCount; }
    // Set once the mini programmer was told to switch into its bootloader ('R').
    bool bootloaderRequested() const { return bootloader; }
    static std::string versionText();
    static std::string miniVersionText();

private:
    void command(uint8_t letter);
    void miniCommand(uint8_t letter);
    bool passing() const { return options.dialect == Dialect::Mini || currentMode == 'p' || currentMode == 'd'; }
    void reply(const std::string& line);

    Put output;
    Options options;
    int matched = 0;
    bool readingLetter = false;
    char currentMode = 'p';
    bool supply = false;
    int resetCount = 0;
    // The mini programmer's settings: supply while burning, and the voltage.
    bool supplyWhileBurning = true;
    char voltage = MINI_VOLTAGE_5V;
    bool bootloader = false;
};

}  // namespace rig
