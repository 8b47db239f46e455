// The programmer peers of the test rig checked by avrdude: our AVR109 bootloader on a simulated board and the AVR910 peer.
#include "rig/SimBoard.h"

#include <gtest/gtest.h>

#include "support/Bytes.h"
#include "support/RunTool.h"
#include "support/TempFolder.h"

namespace {

using testsupport::randomBytes;

struct Peer {
    const char* name;
    rig::SimBoard::Config config;
    std::vector<std::string> avrdude;
    size_t flashSize, eepromSize;
};

rig::SimBoard::Config avr109Board()
{
    rig::SimBoard::Config config;
    config.images = {rig::SimBoard::firmware("avr109_atmega328p_115200.hex")};
    return config;
}

rig::SimBoard::Config avr910Peer(std::vector<std::string> options = {})
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer()};
    config.peer.insert(config.peer.end(), options.begin(), options.end());
    return config;
}

bool startsWith(const std::vector<uint8_t>& memory, const std::string& image)
{
    return memory.size() >= image.size() && std::string(memory.begin(), memory.begin() + image.size()) == image;
}

}  // namespace

// avrdude writes and verifies flash and EEPROM, reads them back into files, and the memories
// the peer leaves hold the images.
TEST(ProgrammerPeers, AvrdudeWritesReadsAndVerifies)
{
    const Peer peers[] = {
        {"avr109 bootloader", avr109Board(), {"-c", "avr109", "-p", "m328p", "-b", "115200"}, 12000, 600},
        {"avr910 peer", avr910Peer(), {"-c", "avr910", "-p", "m8", "-b", "19200"}, 7000, 400},
        // Byte mode: the peer writes a flash page only on 'm', as avrdude sends it.
        {"avr910 peer in byte mode", avr910Peer({"--block", "0"}), {"-c", "avr910", "-p", "m8", "-b", "19200"}, 1500, 60},
    };
    for (const auto& peer : peers) {
        SCOPED_TRACE(peer.name);
        TempFolder folder;
        const std::string flash = randomBytes(peer.flashSize, 3), eeprom = randomBytes(peer.eepromSize, 4);
        writeBytes(folder / "flash.bin", flash);
        writeBytes(folder / "eeprom.bin", eeprom);

        rig::SimBoard board(peer.config);
        ASSERT_TRUE(board.start()) << board.error();
        std::vector<std::string> args = {"avrdude", "-P", board.port()};
        args.insert(args.end(), peer.avrdude.begin(), peer.avrdude.end());
        args.insert(args.end(), {"-U", "flash:w:" + (folder / "flash.bin") + ":r", "-U",
                                 "eeprom:w:" + (folder / "eeprom.bin") + ":r", "-U",
                                 "flash:r:" + (folder / "flash-back.bin") + ":r", "-U",
                                 "eeprom:r:" + (folder / "eeprom-back.bin") + ":r"});
        std::string log;
        EXPECT_EQ(runTool(args, &log, folder / "avrdude.log"), 0) << log << board.log();
        EXPECT_NE(log.find("bytes of flash verified"), std::string::npos) << log;
        EXPECT_NE(log.find("bytes of eeprom verified"), std::string::npos) << log;
        board.stop();
        EXPECT_TRUE(startsWith(board.flash(), flash));
        EXPECT_TRUE(startsWith(board.eeprom(), eeprom));
        const std::string flashBack = readBytes(folder / "flash-back.bin");
        EXPECT_EQ(flashBack.substr(0, flash.size()), flash);
        EXPECT_EQ(readBytes(folder / "eeprom-back.bin").substr(0, eeprom.size()), eeprom);
    }
}
