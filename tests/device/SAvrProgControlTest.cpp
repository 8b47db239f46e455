// The bootloader board driver against the bootloader board peer: blocks, files, checksum and the failures that must burn nothing.
#include "device/SAvrProgControl.h"

#include <gtest/gtest.h>

#include <string>

#include "KIV_SYSTEM/SMapStringToMem.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/SAvrBoardData.h"
#include "device/SComPort.h"
#include "device/SHexFile.h"
#include "platform/UiThread.h"
#include "rig/SimBoard.h"
#include "support/Bytes.h"
#include "support/McuDatabaseFolder.h"
#include "support/TempFolder.h"

namespace {

using testsupport::memOf;
using testsupport::randomBytes;

rig::SimBoard::Config controlBoard()
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer(), "--protocol", "control", "--chip", "atmega328p"};
    return config;
}

class SAvrProgControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::initUiThread();
        ASSERT_TRUE(board.start()) << board.error();
        useMcuDatabase(generatedMcuDatabase());
        record.portSettings = (board.port() + ",19200").c_str();
        record.serialPort = &port;
        record.mcuDatabase = &avrMcuXml;
        record.mcuName = "ATmega328P";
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

// A HEX file of three blocks; then images with nothing in them, which must not bring the board
// into burn mode, where it erases its flash.
TEST_F(SAvrProgControlTest, BurnsAHexFileAndNothingForAnEmptyImage)
{
    const std::string image = randomBytes(1300, 8);
    SMem mem = memOf(image);
    ASSERT_EQ(SHexFile().write((folder / "image.hex").c_str(), mem), 1);
    writeBytes(folder / "empty.hex", ":00000001FF\r\n");
    SMapStringToMem jobs;
    jobs.setAt("write-flash-file", memOf(folder / "image.hex"));
    EXPECT_EQ(prog.execute(jobs), 1) << errors();

    for (const SMem& value : {SMem(0), memOf(folder / "empty.hex")}) {
        SMapStringToMem empty;
        empty.setAt(value.getSize() ? "write-flash-file" : "write-flash", value);
        EXPECT_EQ(prog.execute(empty), 1) << errors();
    }
    EXPECT_EQ(flashAfter(image.size()), image);
    EXPECT_EQ(board.log().find("burn 0"), std::string::npos);
}

// Jobs the board cannot carry out, a HEX text that does not parse, a missing file and an image
// beyond 16-bit sizes all fail and burn nothing.
TEST_F(SAvrProgControlTest, RefusedJobsFailAndBurnNothing)
{
    writeBytes(folder / "bad.hex", ":10000000FFFFFFFF\n");
    struct Case {
        const char* key;
        SMem value;
        std::string error;
    } cases[] = {
        {"read-flash", SMem(0), "nicht unterstützt"},
        {"write-eeprom", memOf("abc"), "nicht unterstützt"},
        {"write-flash-file", memOf(folder / "bad.hex"),
         "Fehler: Die Datei '" + (folder / "bad.hex") +
             "' ist keine gültige Intel-HEX-Datei: Zeile 1: Die Länge des Datensatzes passt nicht zu seiner "
             "Byteanzahl.\r\n"},
        {"write-flash-file", memOf(folder / "missing.hex"), "nicht gefunden"},
        {"write-flash", memOf(std::string(32769, '\x11')),
         "Fehler: Das Abbild ist 32769 Bytes groß, der Flash des Prozessors fasst nur 32768 Bytes.\r\n"},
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
    EXPECT_EQ(board.log().find("erase"), std::string::npos);
}

// A port that is missing or closed fails with a German line.
TEST_F(SAvrProgControlTest, PortFailuresLeaveAGermanLine)
{
    SMapStringToMem jobs;
    jobs.setAt("write-flash", memOf("abc"));
    port.close(0);
    EXPECT_EQ(prog.execute(jobs), 0);
    EXPECT_EQ(errors(), "Fehler: Der Comport ist nicht geöffnet.\r\n");
    SAvrBoardData noPort;
    SAvrProgControl alone(&noPort);
    EXPECT_EQ(alone.execute(jobs), 0);
    EXPECT_EQ(std::string(alone.errorText.getBuffer()), "Fehler: Es wurde kein Comport übergeben.\r\n");
}
