// The simulated boards against avrdude: third-party bootloaders programmed over the board's pseudo-terminal.
#include "rig/SimBoard.h"

#include <gtest/gtest.h>

#include "support/Bytes.h"
#include "support/RunTool.h"
#include "support/TempFolder.h"

namespace {

using testsupport::randomBytes;

rig::SimBoard::Config boardWith(const char* mcu, const std::string& image, std::vector<uint8_t> flash = {})
{
    rig::SimBoard::Config config;
    config.mcu = mcu;
    config.images = {image};
    config.flash = std::move(flash);
    return config;
}

struct Road {
    const char* name;
    const char* mcu;
    std::string bootloader;
    std::vector<std::string> avrdude;  // programmer and part options
    size_t imageSize;
};

}  // namespace

// Each road writes and verifies a random image through avrdude, then a fresh board started
// with the dumped flash verifies against the image again (avrdude reads it back).
TEST(SimBoard, AvrdudeWritesReadsAndVerifiesThroughBootloaders)
{
    const Road roads[] = {
        {"optiboot", "atmega328p", rig::SimBoard::firmware("optiboot_atmega328.hex"),
         {"-c", "arduino", "-p", "m328p", "-b", "115200"}, 6000},
        {"stk500v2 wiring", "atmega2560", rig::SimBoard::stk500v2Mega2560(),
         {"-c", "wiring", "-p", "m2560", "-b", "115200", "-D"}, 3000},
        {"stk500v2", "atmega2560", rig::SimBoard::stk500v2Mega2560(),
         {"-c", "stk500v2", "-p", "m2560", "-b", "115200", "-D"}, 3000},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        TempFolder folder;
        const std::string image = randomBytes(road.imageSize, 7);
        writeBytes(folder / "image.bin", image);

        rig::SimBoard board(boardWith(road.mcu, road.bootloader));
        ASSERT_TRUE(board.start()) << board.error();
        auto avrdude = [&](const std::string& port, const std::string& operation) {
            std::vector<std::string> args = {"avrdude", "-P", port};
            args.insert(args.end(), road.avrdude.begin(), road.avrdude.end());
            args.insert(args.end(), {"-U", operation});
            std::string log;
            EXPECT_EQ(runTool(args, &log, folder / "avrdude.log"), 0) << log;
        };
        avrdude(board.port(), "flash:w:" + (folder / "image.bin") + ":r");
        // Leaving the bootloader starts the random image, which may crash the simulated CPU
        // before the board is stopped; the dumps are written either way.
        board.stop();
        ASSERT_GE(board.flash().size(), image.size());
        EXPECT_TRUE(std::string(board.flash().begin(), board.flash().begin() + image.size()) == image);
        EXPECT_EQ(board.fuses().size(), 4u);

        rig::SimBoard again(boardWith(road.mcu, road.bootloader, board.flash()));
        ASSERT_TRUE(again.start()) << again.error();
        avrdude(again.port(), "flash:v:" + (folder / "image.bin") + ":r");
        again.stop();
    }
}

TEST(SimBoard, RefusesAnImageThatNoChipCanHold)
{
    // Debian's prebuilt optiboot overruns the ATmega328P's flash.
    rig::SimBoard board(
        boardWith("atmega328p", "/usr/share/arduino/hardware/arduino/avr/bootloaders/optiboot/optiboot_atmega328.hex"));
    EXPECT_FALSE(board.start());
    EXPECT_NE(board.error().find("past the end of the flash"), std::string::npos) << board.error();
    EXPECT_EQ(board.exitStatus(), 2);
}

// A firmware that stops ends the board by itself, which still writes its memories; the EEPROM
// given at the start is what the firmware reads.
TEST(SimBoard, DumpsWhenTheFirmwareStops)
{
    rig::SimBoard::Config config;
    config.images = {rig::SimBoard::firmware("eeprom_stop_atmega328p.hex")};
    config.eeprom = std::vector<uint8_t>(1024, 0xFF);
    config.eeprom[0] = 0x5A;
    config.waitOpen = false;
    rig::SimBoard board(config);
    ASSERT_TRUE(board.start()) << board.error();
    ASSERT_TRUE(board.waitExit(10000)) << board.log();
    EXPECT_EQ(board.exitStatus(), 0) << board.log();
    ASSERT_EQ(board.eeprom().size(), 1024u);
    EXPECT_EQ(board.eeprom()[1], 0x5A);
    EXPECT_EQ(std::string(board.eeprom().begin() + 0x10, board.eeprom().begin() + 0x15), "board");
    EXPECT_EQ(board.eeprom()[0x15], 0xFF);
    EXPECT_EQ(board.flash().size(), 32768u);
}
