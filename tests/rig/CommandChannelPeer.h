// The USB programmer's command channel as its firmware answers it: escape-prefix commands for mode, supply, reset and version.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rig {

// Bytes that are no command pass through in programming mode (to the programmer behind
// the channel) and in data mode (to the target's serial port), and are dropped in quiet
// mode. Bytes that began to look like the prefix and turned out not to be are passed on as
// they came.
class CommandChannelPeer {
public:
    using Put = std::function<void(const uint8_t*, size_t)>;
    explicit CommandChannelPeer(Put put);

    // One received byte; appends what the programmer behind the channel gets to passed.
    void feed(uint8_t byte, std::vector<uint8_t>& passed);

    // True while the last bytes may still become a prefix; release hands them on as data.
    bool holding() const { return matched > 0; }
    void release(std::vector<uint8_t>& passed);

    char mode() const { return currentMode; }
    bool supplyOn() const { return supply; }
    int resets() const { return resetCount; }
    static std::string versionText();

private:
    void command(uint8_t letter);
    bool passing() const { return currentMode == 'p' || currentMode == 'd'; }
    void reply(const std::string& line);

    Put output;
    int matched = 0;
    bool readingLetter = false;
    char currentMode = 'p';
    bool supply = false;
    int resetCount = 0;
};

}  // namespace rig
