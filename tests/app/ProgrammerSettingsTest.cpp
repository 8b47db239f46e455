// Message 1972: the test page's board connection made again from the stored programmer settings,
// against simulated programmers.
#include <string>

#include "MainWndFixture.h"
#include "TELBO_UTILS/AvrMcuXml.h"
// Xlib calls its display type Display, the name of the test page's data views' base class.
#define Display XlibDisplay
#include "support/XInput.h"
#undef Display
#include "rig/SimBoard.h"

namespace {

rig::SimBoard::Config avr910Programmer()
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer(), "--chip", "atmega8"};
    return config;
}

class ProgrammerSettingsTest : public MainWndFixture {
protected:
    void store(const std::string& port, const char* mcu, const char* programmer)
    {
        applicationBasic.openUserConfigFile();
        SFileIni& config = applicationBasic.userConfig;
        config.setValue("setup", "avrdude-port", port.c_str());
        config.setValue("setup", "avrdude-mcu", mcu);
        config.setValue("setup", "avrdude-programmer", programmer);
    }

    // The message as any window may send it; 1 when the board connection is open afterwards.
    bool applied()
    {
        SendMessage(mainWnd.handle, MAINWND_APPLY_PROGRAMMER_SETTINGS, 0, 0);
        return mainWnd.testPage.receiveBuffer.isConnectedProg() != 0;
    }
};

TEST_F(ProgrammerSettingsTest, TheBoardConnectionFollowsTheStoredProgrammerAndPort)
{
    ASSERT_TRUE(xinput::pumpUntil([] { return avrMcuXml.isLoaded() != 0; }, 20000));
    rig::SimBoard first(avr910Programmer()), second(avr910Programmer());
    ASSERT_TRUE(first.start()) << first.error();
    ASSERT_TRUE(second.start()) << second.error();
    SAvrBoard& board = mainWnd.testPage.receiveBuffer;

    store(first.port(), "ATmega8", "avr910");
    ASSERT_TRUE(applied()) << str(board.errorText);
    EXPECT_TRUE(board.isPortConnected(first.port().c_str()));

    // A second message lets the first programmer go before it connects to the new one.
    store(second.port(), "ATmega8", "avr910");
    ASSERT_TRUE(applied()) << str(board.errorText);
    EXPECT_FALSE(board.isPortConnected(first.port().c_str()));
    EXPECT_TRUE(board.isPortConnected(second.port().c_str()));

    // Without settings the connection ends and nothing is shown.
    store("", "", "");
    EXPECT_FALSE(applied());
    EXPECT_FALSE(board.isPortConnected(second.port().c_str()));
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

}  // namespace
