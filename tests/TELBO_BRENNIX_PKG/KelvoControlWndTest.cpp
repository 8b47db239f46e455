// The bootloader board window against the bootloader peer: the info run, the processor and size checks, and a burn.
#include "TELBO_BRENNIX_PKG/KelvoControlWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/UiThread.h"
#include "rig/SimBoard.h"

namespace {

class KelvoControlWndTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::initUiThread();
        rig::SimBoard::Config config;
        config.peer = {rig::SimBoard::programmerPeer(), "--protocol", "boot", "--chip", "atmega328p", "--boot-capacity", "30720"};
        board = std::make_unique<rig::SimBoard>(config);
        ASSERT_TRUE(board->start()) << board->error();
        window.setPort(board->port().c_str());
    }

    // One transfer of a flash image of the given size.
    std::string run(int size)
    {
        SMem flash(0);
        for (int i = 0; i < size; i++)
            flash.append("\x42", 1);
        window.flashImage = &flash;
        window.startAndWait();
        window.flashImage = nullptr;
        return window.resultText.getBuffer();
    }

    std::unique_ptr<rig::SimBoard> board;
    KelvoControlWnd window;
};

}  // namespace

TEST_F(KelvoControlWndTest, InfoRunReportsTheBoardAndWritesNothing)
{
    window.mode = "info";
    EXPECT_EQ(run(100), "Port: " + board->port() +
                            "\r\nController: ATmega328P @16.000.000 Hz\r\nVersion (HW/SW): HW2 / V1.10\r\n"
                            "max. Flashsize: 30.720");
    EXPECT_EQ(std::string(window.controller.getBuffer()), "ATmega328P");
    EXPECT_EQ(std::string(window.boardName.getBuffer()), "telboModule");
    EXPECT_EQ(std::string(window.bootloaderVersion.getBuffer()), "V1.10");
    EXPECT_EQ(std::string(window.mode.getBuffer()), "burn");
    board->stop();
    EXPECT_EQ(board->log().find("block"), std::string::npos);
    EXPECT_EQ(board->flash()[0], 0xFF);
}

TEST_F(KelvoControlWndTest, BurnChecksTheProcessorAndTheSize)
{
    window.mode = "Info";
    window.controller = "atmega328p";
    EXPECT_EQ(run(100), "Der kelvoControl ist mit einem ATmega328P bestückt. Der eingestellte Zielprozessor ist "
                        "jedoch ein atmega328p.");
    window.controller = "ATmega328P";
    // The base refuses what exceeds the capacity before the hook; equal passes.
    EXPECT_EQ(run(30720), "");
    board->stop();
    EXPECT_EQ(board->flash()[30719], 0x42);
}

TEST_F(KelvoControlWndTest, PortName)
{
    KelvoControlWnd fresh;
    EXPECT_EQ(std::string(fresh.getPortName().getBuffer()), "COM3");
}
