// The avrdude road end to end: the runner burns, verifies and reads simulated boards through
// third-party bootloaders with the real avrdude, its output shown through the output manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIV_CONSOLE/SConsolenAgent.h"
#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "TELBO_BRENNIX_PKG/OutputManager.h"
#include "device/SAvrBoardData.h"
#include "device/SAvrProgDude.h"
#include "device/SHexFile.h"
#include "platform/UiThread.h"
#include "rig/SimBoard.h"
#include "support/Bytes.h"
#include "support/McuDatabaseFolder.h"

namespace {

using testsupport::bytesOf;

struct Road {
    const char* name;
    const char* boardMcu;
    const char* mcu;
    const char* programmer;
    std::string bootloader;
    std::string firmware;
    bool readBack;  // reading all 256 KiB of an ATmega2560 at 115200 Bd takes half a minute
};

std::vector<std::string> shown(OutputManager& manager)
{
    std::vector<std::string> lines;
    SString text;
    while (manager.getNext(text, 0)) {
        if (!text.isEmpty())
            lines.emplace_back(text.getBuffer());
        text = "";
    }
    return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& shownLine : lines)
        if (shownLine == line)
            return true;
    return false;
}

// The settings record of a board's serial port at 115200 Bd, its output going to agent.
SAvrBoardData recordFor(const rig::SimBoard& board, const char* programmer, const char* mcu, SConsolenAgent& agent)
{
    SAvrBoardData record;
    record.programmerName = programmer;
    record.mcuName = mcu;
    record.portSettings = (board.port() + ",115200").c_str();
    record.outputAgent = &agent;
    return record;
}

class AvrdudeRoadTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::initUiThread();
        useMcuDatabase(generatedMcuDatabase());
        OutputManager::filterDudeOutput("\r\n");
    }
};

TEST_F(AvrdudeRoadTest, BurnsVerifiesAndReadsBackThroughBootloaders)
{
    const Road roads[] = {
        {"optiboot", "atmega328p", "ATmega328P", "arduino", rig::SimBoard::firmware("optiboot_atmega328.hex"),
         rig::SimBoard::firmware("echo_atmega328p_115200.hex"), true},
        {"stk500v2", "atmega2560", "ATmega2560", "wiring", rig::SimBoard::stk500v2Mega2560(),
         rig::SimBoard::firmware("echo_atmega2560_115200.hex"), false},
        // avrdude talks to an AVR109 bootloader at 19200 Bd unless told the port's rate.
        {"avr109 at 115200 Bd", "atmega328p", "ATmega328P", "avr109", rig::SimBoard::firmware("avr109_atmega328p_115200.hex"),
         rig::SimBoard::firmware("echo_atmega328p_115200.hex"), false},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        SString hexText = SFile::readFile(road.firmware.c_str(), nullptr);
        SMem image;
        SHexFile hex;
        ASSERT_EQ(hex.parse(hexText, image), 1) << hex.getErrorText().getBuffer();

        rig::SimBoard::Config config;
        config.mcu = road.boardMcu;
        config.images = {road.bootloader};
        rig::SimBoard board(config);
        ASSERT_TRUE(board.start()) << board.error();

        OutputManager manager;
        SAvrBoardData record = recordFor(board, road.programmer, road.mcu, manager);
        SAvrProgDude dude(&record);
        SMapStringToMem jobs;
        jobs.setAt("write-flash", SMem(hexText));
        ASSERT_EQ(dude.execute(jobs), 1) << dude.errorText.getBuffer() << board.log();
        ASSERT_EQ(board.stop(), 0) << board.log();
        ASSERT_GE(board.flash().size(), size_t(image.getSize()));
        EXPECT_EQ(std::string(board.flash().begin(), board.flash().begin() + image.getSize()), bytesOf(image));

        // avrdude's lines as the user sees them: German, without banner and bars.
        std::vector<std::string> lines = shown(manager);
        std::string size = std::to_string(image.getSize());
        EXPECT_TRUE(contains(lines, size + " Bytes flash werden geschrieben\r\n"));
        EXPECT_TRUE(contains(lines, size + " Bytes flash geschrieben\r\n"));
        EXPECT_TRUE(contains(lines, size + " Bytes flash überprüft\r\n"));
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("avrdude"), std::string::npos) << line;
            EXPECT_EQ(line.find("Writing |"), std::string::npos) << line;
        }

        if (!road.readBack)
            continue;
        // A fresh board with the burnt flash gives the image back.
        config.flash = board.flash();
        rig::SimBoard again(config);
        ASSERT_TRUE(again.start()) << again.error();
        record.portSettings = (again.port() + ",115200").c_str();
        SMapStringToMem reads;
        reads.setAt("read-flash", SMem());
        reads.setAt("read-signature", SMem());
        ASSERT_EQ(dude.execute(reads), 1) << dude.errorText.getBuffer();
        EXPECT_EQ(again.stop(), 0);
        SMem readBack;
        SString readText = SString::fromBytes(reinterpret_cast<const char*>(reads.get("read-flash").getBuffer()),
                                              reads.get("read-flash").getSize());
        ASSERT_EQ(hex.parse(readText, readBack), 1) << hex.getErrorText().getBuffer();
        ASSERT_GE(readBack.getSize(), image.getSize());
        EXPECT_EQ(bytesOf(readBack).substr(0, size_t(image.getSize())), bytesOf(image));
        EXPECT_EQ(bytesOf(reads.get("read-signature")), "\x1E\x95\x0F");
        EXPECT_TRUE(contains(shown(manager), "flash wird gelesen\r\n"));
    }
}

// The board's port vanishes in the middle of a burn: avrdude waits for it for ever, and the
// run ends once avrdude has reported nothing for a while.
TEST_F(AvrdudeRoadTest, APortThatVanishesMidBurnEndsTheRun)
{
    rig::SimBoard::Config config;
    config.images = {rig::SimBoard::firmware("avr109_atmega328p_115200.hex")};
    rig::SimBoard board(config);
    ASSERT_TRUE(board.start()) << board.error();

    // Pulls the board when avrdude starts to write.
    struct Puller : SConsolenAgent {
        rig::SimBoard* board = nullptr;
        void onOutput() override
        {
            for (SString line; getLine(line);)
                if (line.find("writing") >= 0 && board->isRunning())
                    board->stop();
        }
    } puller;
    puller.board = &board;
    SAvrBoardData record = recordFor(board, "avr109", "ATmega328P", puller);
    SAvrProgDude dude(&record);
    dude.silenceMs = 2000;
    SMapStringToMem jobs;
    jobs.setAt("write-flash", SMem(SHexFile::format(SMem(20000))));
    EXPECT_EQ(dude.execute(jobs), 0);
    EXPECT_FALSE(board.isRunning());
    EXPECT_NE(std::string(dude.errorText.getBuffer())
                  .find("Fehler: Zeitüberschreitung: avrdude hat 2 s lang nichts gemeldet und wurde beendet.\r\n"),
              std::string::npos)
        << dude.errorText.getBuffer();
}

TEST_F(AvrdudeRoadTest, AWrongProcessorIsReportedInGerman)
{
    rig::SimBoard::Config config;
    config.images = {rig::SimBoard::firmware("optiboot_atmega328.hex")};
    rig::SimBoard board(config);
    ASSERT_TRUE(board.start()) << board.error();
    OutputManager manager;
    SAvrBoardData record = recordFor(board, "arduino", "ATmega8", manager);
    SAvrProgDude dude(&record);
    SMapStringToMem jobs;
    jobs.setAt("read-lfuse", SMem());
    EXPECT_EQ(dude.execute(jobs), 0);
    board.stop();
    EXPECT_TRUE(contains(shown(manager), "Der gefundene Prozessor ist kein ATmega8.\r\n"));
    EXPECT_NE(std::string(dude.errorText.getBuffer()).find("Abarbeitung der Befehlsliste fehlgeschlagen"),
              std::string::npos);
}

}  // namespace
