// The bootloader board driver against the bootloader board peer: blocks, files, checksum and the failures that must burn nothing.
#include "device/SAvrProgControl.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_SYSTEM/TempFolder.h"
#include "device/SAvrBoardData.h"
#include "device/SComPort.h"
#include "device/SHexFile.h"
#include "platform/UiThread.h"
#include "rig/SimBoard.h"

namespace {

SMem memOf(const std::string& bytes)
{
    SMem mem(0);
    mem.append(bytes.data(), static_cast<int>(bytes.size()));
    return mem;
}

std::string randomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

rig::SimBoard::Config controlBoard()
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::avr910Peer(), "--protocol", "control", "--chip", "atmega328p"};
    return config;
}

class SAvrProgControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::initUiThread();
        ASSERT_TRUE(board.start()) << board.error();
        record.portSettings = (board.port() + ",19200").c_str();
        record.serialPort = &port;
        port.settings.fromString(record.portSettings);
        ASSERT_EQ(port.open("", nullptr), 1) << port.errorText.getBuffer();
    }

    // Ends the board and answers what it holds at the start of its flash.
    std::string flashAfter(size_t count)
    {
        port.close(0);
        board.stop();
        return std::string(board.flash().begin(), board.flash().begin() + static_cast<long>(count));
    }

    std::string errors() const { return prog.errorText.getBuffer(); }

    TempFolder folder;
    rig::SimBoard board{controlBoard()};
    SComPort port;
    SAvrBoardData record;
    SAvrProgControl prog{&record};
};

}  // namespace

// 1000 bytes go as a block of 512 and one of 488; the caller's job data stays as it was.
TEST_F(SAvrProgControlTest, BurnsAnImageInBlocksAndVerifiesTheChecksum)
{
    const std::string image = randomBytes(1000, 7);
    SMapStringToMem jobs;
    jobs.setAt("write-flash", memOf(image));
    EXPECT_EQ(prog.execute(jobs), 1) << errors();
    const SMem& kept = jobs.get("write-flash");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.getBuffer()), size_t(kept.getSize())), image);
    EXPECT_EQ(flashAfter(image.size()), image);
    EXPECT_NE(board.log().find("burn 1000"), std::string::npos);
}

// A HEX file of three blocks, then an empty image whose checksum is the seed alone.
TEST_F(SAvrProgControlTest, BurnsAHexFileAndAnEmptyImage)
{
    const std::string image = randomBytes(1300, 8);
    SMem mem = memOf(image);
    ASSERT_EQ(SHexFile().write((folder / "image.hex").c_str(), mem), 1);
    SMapStringToMem jobs;
    jobs.setAt("write-flash-file", memOf(folder / "image.hex"));
    EXPECT_EQ(prog.execute(jobs), 1) << errors();

    SMapStringToMem empty;
    empty.setAt("write-flash", SMem(0));
    EXPECT_EQ(prog.execute(empty), 1) << errors();
    EXPECT_EQ(flashAfter(image.size()), image);
    EXPECT_NE(board.log().find("burn 0"), std::string::npos);
}

// Jobs the board cannot carry out, a HEX text that does not parse, a missing file and an image
// beyond 16-bit sizes all fail and burn nothing.
TEST_F(SAvrProgControlTest, RefusedJobsFailAndBurnNothing)
{
    writeBytes(folder / "bad.hex", ":10000000FFFFFFFF\n");
    struct Case {
        const char* key;
        SMem value;
        const char* error;
    } cases[] = {
        {"read-flash", SMem(0), "nicht unterstützt"},
        {"write-eeprom", memOf("abc"), "nicht unterstützt"},
        {"write-flash-file", memOf(folder / "bad.hex"), ""},
        {"write-flash-file", memOf(folder / "missing.hex"), "nicht gefunden"},
        {"write-flash", memOf(std::string(0x10000, '\x11')), "zu groß"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        SMapStringToMem jobs;
        jobs.setAt(c.key, c.value);
        EXPECT_EQ(prog.execute(jobs), 0);
        EXPECT_FALSE(prog.errorText.isEmpty());
        EXPECT_NE(errors().find(c.error), std::string::npos) << errors();
    }
    EXPECT_EQ(flashAfter(16), std::string(16, '\xFF'));
    EXPECT_EQ(board.log().find("burn"), std::string::npos);
}
