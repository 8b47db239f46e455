// The command-channel peer's prefix detection and the answers of both dialects.
#include "rig/CommandChannelPeer.h"

#include "device/ProgrammerCodes.h"

namespace rig {

namespace {
const uint8_t prefix[PROG_ESCAPE_LENGTH] = PROG_ESCAPE_PREFIX;
}

CommandChannelPeer::CommandChannelPeer(Put put) : output(std::move(put)) {}

CommandChannelPeer::CommandChannelPeer(Put put, Options options_) : output(std::move(put)), options(options_) {}

// The board connection looks for "KelvoUSB", the search cuts the firmware text after
// "KelvoUSB " up to its end byte, and the version query takes the text between the markers.
std::string CommandChannelPeer::versionText()
{
    const std::string marker(1, char(PROG_VERSION_MARKER));
    return PROG_CHANNEL_NAME " V2.14" + std::string(1, char(PROG_FIRMWARE_END)) + " AVR911 " + marker + "2.14" + marker;
}

std::string CommandChannelPeer::miniVersionText()
{
    const std::string lead(1, char(PROG_ACK_LEAD_1));
    return lead + "KVU-Mini V2.05" + lead + PROG_MODE_ACK_1;
}

void CommandChannelPeer::feed(uint8_t byte, std::vector<uint8_t>& passed)
{
    if (readingLetter) {
        readingLetter = false;
        command(byte);
        return;
    }
    if (byte == prefix[matched]) {
        if (++matched == PROG_ESCAPE_LENGTH) {
            matched = 0;
            readingLetter = true;
        }
        return;
    }
    std::vector<uint8_t> held(prefix, prefix + matched);
    matched = 0;
    held.push_back(byte);
    // The failed byte may itself start a prefix.
    if (byte == prefix[0]) {
        held.pop_back();
        matched = 1;
    }
    if (passing())
        passed.insert(passed.end(), held.begin(), held.end());
}

void CommandChannelPeer::release(std::vector<uint8_t>& passed)
{
    if (passing())
        passed.insert(passed.end(), prefix, prefix + matched);
    matched = 0;
}

void CommandChannelPeer::reply(const std::string& line)
{
    const std::string text = line + "\n";
    output(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void CommandChannelPeer::command(uint8_t letter)
{
    if (options.dialect == Dialect::Mini) {
        miniCommand(letter);
        return;
    }
    switch (letter) {
    case PROG_CMD_VERSION:
        reply(versionText());
        break;
    case PROG_CMD_INFO:
        reply("USBprog AVR911 Seriennummer 0001");
        break;
    case PROG_CMD_PROGRAMMING: case PROG_CMD_DATA: case PROG_CMD_QUIET:
        currentMode = char(letter);
        reply(PROG_CHANNEL_OK);
        break;
    case PROG_CMD_POWER_ON: case PROG_CMD_POWER_OFF:
        supply = letter == PROG_CMD_POWER_ON;
        reply(PROG_CHANNEL_OK);
        break;
    case PROG_CMD_RESET:
        resetCount++;
        reply(PROG_CHANNEL_OK);
        break;
    default:
        reply(PROG_CHANNEL_ERROR);
        break;
    }
}

// Every known letter is acknowledged; a query's value follows the code.
void CommandChannelPeer::miniCommand(uint8_t letter)
{
    const std::string ack = PROG_MODE_ACK_2;
    switch (letter) {
    case PROG_CMD_VERSION:
        reply(miniVersionText());
        break;
    case PROG_CMD_FIRMWARE_TYPE:
        reply(ack + options.firmware);
        break;
    case PROG_CMD_SUPPLY_STATE:
        reply(ack + (supplyWhileBurning ? MINI_SUPPLY_ACTIVE : MINI_SUPPLY_INACTIVE));
        break;
    case PROG_CMD_VOLTAGE:
        reply(ack + voltage);
        break;
    case MINI_SUPPLY_INACTIVE: case MINI_SUPPLY_ACTIVE:
        supplyWhileBurning = letter == MINI_SUPPLY_ACTIVE;
        reply(ack);
        break;
    case MINI_VOLTAGE_3V: case MINI_VOLTAGE_5V:
        voltage = char(letter);
        reply(ack);
        break;
    case PROG_CMD_POWER_ON: case PROG_CMD_POWER_OFF:
        supply = letter == PROG_CMD_POWER_ON;
        reply(ack);
        break;
    case PROG_CMD_BOOTLOADER:
        reply(ack);
        bootloader = true;
        break;
    default:
        reply(PROG_CHANNEL_ERROR);
        break;
    }
}

}  // namespace rig
