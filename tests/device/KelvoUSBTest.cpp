// The command channel against the channel peer and a bare pseudo-terminal, and the AVR910/AVR109 driver behind the channel.
#include "device/KelvoUSB.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "KIV_SYSTEM/SMapStringToMem.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/SAvrBoardData.h"
#include "device/SAvrProg911.h"
#include "platform/UiThread.h"
#include "rig/SimBoard.h"
#include "support/Bytes.h"
#include "support/McuDatabaseFolder.h"
#include "support/PtyPeer.h"

namespace {

using testsupport::bytesOf;

const std::string marker = "\xA7";

rig::SimBoard::Config channelPeer(std::vector<std::string> options = {})
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer(), "--channel"};
    config.peer.insert(config.peer.end(), options.begin(), options.end());
    return config;
}

class KelvoUSBTest : public testing::Test {
protected:
    void SetUp() override { platform::initUiThread(); }
};

}  // namespace

TEST_F(KelvoUSBTest, CommandsAndVersionThroughTheChannelPeer)
{
    rig::SimBoard board(channelPeer());
    ASSERT_TRUE(board.start()) << board.error();
    KelvoUSB channel;
    ASSERT_EQ(channel.open(board.port().c_str(), nullptr, 1), 1) << channel.errorText.getBuffer();
    EXPECT_EQ(bytesOf(channel.settings.toString()), board.port() + ",500000,N,8,1");

    SString reply = "vorher";
    EXPECT_EQ(channel.sendCmd("v", &reply), 1);
    EXPECT_EQ(bytesOf(reply), "KelvoUSB V2.14\xF2 AVR911 " + marker + "2.14" + marker + "\n");
    EXPECT_STREQ(channel.getVersion().getBuffer(), "2.14");
    for (const char* command : {"p", "+", "r", "q"}) {
        EXPECT_EQ(channel.sendCmd(command, &reply), 1) << command;
        EXPECT_EQ(bytesOf(reply), "OK\n") << command;
    }
    EXPECT_EQ(channel.sendCmd("x", nullptr), 1);
    channel.close(0);
}

TEST_F(KelvoUSBTest, FrameStaleBytesSilenceAndCutLines)
{
    PtyPeer peer;
    KelvoUSB channel;
    ASSERT_EQ(channel.open(peer.slavePath.c_str(), nullptr, 0), 1) << channel.errorText.getBuffer();
    EXPECT_EQ(bytesOf(channel.settings.toString()), peer.slavePath + ",19200,N,8,1");

    // Answers each frame with the given text once the whole frame has come.
    auto answer = [&](const std::string& text) {
        return std::thread([&peer, text] {
            const std::string frame = peer.receive(8);
            peer.send(frame.size() == 8 ? text : "kaputt\n");
        });
    };

    {
        SCOPED_TRACE("the frame is the prefix and the letter; stale bytes are not the reply");
        peer.send("alt\n");
        std::thread far([&] {
            const std::string frame = peer.receive(8);
            EXPECT_EQ(frame, std::string("\xF5\xA9\xE3\x9B\xC7\xB1\xDD", 7) + "d");
            peer.send("OK\n");
        });
        // The stale line is in the port's buffer before the command starts.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (channel.receiveBuffer.getCount() < 4 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_EQ(channel.receiveBuffer.getCount(), 4);
        SString reply;
        EXPECT_EQ(channel.sendCmd("d", &reply), 1);
        far.join();
        EXPECT_EQ(bytesOf(reply), "OK\n");
    }
    {
        SCOPED_TRACE("no line end: no reply, the caller's text unchanged");
        std::thread far = answer("halb");
        SString reply = "vorher";
        EXPECT_EQ(channel.sendCmd("v", &reply), 0);
        far.join();
        EXPECT_EQ(bytesOf(reply), "vorher");
    }
    {
        SCOPED_TRACE("a version line cut off by the time-out comes back as received");
        std::thread far = answer("USBprog " + marker + "2.1");
        EXPECT_EQ(bytesOf(channel.getVersion()), "USBprog " + marker + "2.1");
        far.join();
    }
    {
        SCOPED_TRACE("a single marker gives the rest, none gives nothing");
        std::thread one = answer("USBprog " + marker + "3.0\n");
        EXPECT_EQ(bytesOf(channel.getVersion()), "3.0\n");
        one.join();
        std::thread none = answer("USBprog 3.0\n");
        EXPECT_STREQ(channel.getVersion().getBuffer(), "");
        none.join();
    }
    channel.close(0);
}

// The driver writes, verifies and reads back through the command channel: to the peer's
// in-memory chip, and forwarded to the simulated board with our AVR109 bootloader.
TEST_F(KelvoUSBTest, DriverBehindTheCommandChannel)
{
    useMcuDatabase(generatedMcuDatabase());
    std::mt19937 random(11);
    std::string image(3000, '\0');
    for (auto& b : image)
        b = static_cast<char>(random());

    rig::SimBoard::Config bootloader;
    bootloader.images = {rig::SimBoard::firmware("avr109_atmega328p_115200.hex")};
    rig::SimBoard target(bootloader);
    ASSERT_TRUE(target.start()) << target.error();

    struct Road {
        const char* name;
        rig::SimBoard::Config peer;
        const char* mcu;
    };
    const Road roads[] = {
        {"in-memory chip", channelPeer(), "ATmega8"},
        {"simulated board", channelPeer({"--forward", target.port()}), "ATmega328P"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        rig::SimBoard board(road.peer);
        ASSERT_TRUE(board.start()) << board.error();
        KelvoUSB channel;
        ASSERT_EQ(channel.open(board.port().c_str(), nullptr, 0), 1);
        SString reply;
        EXPECT_EQ(channel.sendCmd("p", &reply), 1);
        EXPECT_EQ(channel.sendCmd("+", &reply), 1);

        SAvrBoardData record;
        record.serialPort = &channel;
        record.mcuDatabase = &avrMcuXml;
        ASSERT_EQ(avrMcuXml.setMcu(road.mcu), 1);
        SAvrProg911 prog(&record);
        SMapStringToMem jobs;
        SMem flash(0);
        flash.append(image.data(), static_cast<int>(image.size()));
        SMem eeprom(0);
        eeprom.append(image.data(), 100);
        jobs.setAt("write-flash", flash);
        jobs.setAt("write-eeprom", eeprom);
        jobs.setAt("read-flash", SMem());
        jobs.setAt("read-eeprom", SMem());
        EXPECT_EQ(prog.execute(jobs), 1) << prog.errorText.getBuffer();
        const SMem& back = jobs.get("read-flash");
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(back.getBuffer()), image.size()) == image);
        const SMem& eepromBack = jobs.get("read-eeprom");
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(eepromBack.getBuffer()), 100) == image.substr(0, 100));
        EXPECT_EQ(channel.sendCmd("-", &reply), 1);
        channel.close(0);
        board.stop();
    }
    target.stop();
    EXPECT_TRUE(std::string(target.flash().begin(), target.flash().begin() + 3000) == image);
}
