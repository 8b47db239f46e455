// The test page as a child of a frame that stands in for the main window, against the simulated board behind the
// programmer's command channel: leaving the page stops the test, leaves the supply as chosen and releases the board.
#include "PageFixture.h"

#include <memory>

#include "rig/TestCentreBoard.h"
#include "support/Later.h"
#include "testcentre/Page_AvrRun.h"

namespace {

// What the page asks of the main window: the programmer's board id and port.
class Owner : public TestPageOwner {
public:
    void takeSourcePriorities() override {}
    SString getProgrammingSetting(const SString& key) override { return key == "board" ? board : port; }

    SString board, port;
};

class Page_AvrRunTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        config().setValue("setup", "serialConnection", "1");
        config().setValue("setup", "recordData", "0");
        config().setValue("AvrRun", "comm", "");
        config().setValue("AvrRun", "powerControl", "1");
        config().setValue("AvrRun", "powerOnLeave", "0");
        // The board sends at 500 kBd behind the USB programmer's command channel.
        ASSERT_TRUE(target.start()) << target.error();
        programmer = std::make_unique<rig::SimBoard>(rig::commandChannelTo(target));
        ASSERT_TRUE(programmer->start()) << programmer->error();
        owner.board = "kelvoUsb";
        owner.port = programmer->port().c_str();
    }

    // The frame and the page over its client area, shown and given the focus as the main window does.
    void showPage()
    {
        if (!frame.isCreated()) {
            ASSERT_TRUE(frame.create(nullptr));
            page.owner = &owner;
            ASSERT_TRUE(page.createWindow(&frame));
            const SSize client = frame.getClientSize();
            page.setWindowRect(0, 0, client.width, client.height, 1);
        }
        page.show(SW_RESTORE);
        page.setFocus();
        ASSERT_TRUE(xinput::pumpUntil([&] { return page.tabs.isCreated() && IsWindowVisible(page.serialBox.handle); }));
        xinput::moveTo(page.handle, 150, 300);
        xinput::focusFollowsPointer();
    }

    // Waits until the programmer's command channel last noted state ("mode d supply on").
    static bool channelState(const rig::SimBoard& programmer, const std::string& state)
    {
        return xinput::pumpUntil([&] {
            const std::string log = programmer.log();
            const size_t last = log.rfind("mode ");
            return last != std::string::npos && log.compare(last, std::string::npos, state + "\n") == 0;
        });
    }

    rig::SimBoard target{rig::testCentreBoard(500000)};
    std::unique_ptr<rig::SimBoard> programmer;
    Owner owner;
    Page_AvrRun page;
};

}  // namespace

// Left while a test runs, and left again stopped after a visit that had left the supply on: the
// supply is off each time, the programmer back in programming mode, and no port stays open.
TEST_F(Page_AvrRunTest, LeavingThePageSwitchesTheSupplyOffAsChosen)
{
    showPage();
    EXPECT_EQ(std::string(page.prog.getBuffer()), programmer->port());
    EXPECT_EQ(page.powerOnLeave, 0);

    xinput::tap(XK_F6);
    ASSERT_TRUE(xinput::pumpUntil([&] { return page.running == 1 && !AvrRunWnd::busy; }, 10000));
    EXPECT_TRUE(channelState(*programmer, "mode d supply on")) << programmer->log();
    // The board echoes what it gets: the data connection carries bytes both ways. No stream: the rig
    // hands the programmer's commands on to the board as well, and a board still sending would
    // answer them in the programmer's stead after the leave.
    page.receiveBuffer.sendData("hallo");
    ASSERT_TRUE(xinput::pumpUntil([&] { return page.receiveBuffer.getCount() >= 5; }, 10000));
    page.hide();
    EXPECT_EQ(page.running, 0) << "leaving stops the test";
    EXPECT_TRUE(channelState(*programmer, "mode p supply off")) << programmer->log();
    EXPECT_EQ(page.receiveBuffer.connectStack.getCount(), 0) << "a hidden page holds no port";
    EXPECT_FALSE(page.receiveBuffer.serialPort.isOpen());

    showPage();
    page.setPower(1, 1);
    page.hide();
    EXPECT_TRUE(channelState(*programmer, "mode p supply on")) << programmer->log();
    showPage();
    page.setPower(1, 0);
    page.hide();
    EXPECT_TRUE(channelState(*programmer, "mode p supply off")) << programmer->log();
    EXPECT_EQ(page.receiveBuffer.connectStack.getCount(), 0);
    EXPECT_EQ(stored("AvrRun", "powerOnLeave"), "0");
    EXPECT_TRUE(boxes.boxes.empty());
}

// Left while the start waits for the programmer's answers: the start keeps its board and ends,
// then the page stops the test, switches the supply off and releases the board, and says nothing.
TEST_F(Page_AvrRunTest, LeavingDuringAStartTakesEffectWhenTheStartIsOver)
{
    showPage();

    // The main window hides the page from the message loop, which the start's waits run.
    bool hidden = false;
    std::unique_ptr<testsupport::Later> later;
    std::function<void()> hideWhileStarting = [&] {
        if (!AvrRunWnd::busy) {
            later = std::make_unique<testsupport::Later>(1, hideWhileStarting);
            return;
        }
        hidden = true;
        page.hide();
    };
    later = std::make_unique<testsupport::Later>(1, hideWhileStarting);
    xinput::tap(XK_F6);
    ASSERT_TRUE(xinput::pumpUntil([&] { return hidden && !AvrRunWnd::busy; }, 10000));
    EXPECT_EQ(page.running, 0);
    EXPECT_TRUE(channelState(*programmer, "mode p supply off")) << programmer->log();
    EXPECT_EQ(page.receiveBuffer.connectStack.getCount(), 0);
    EXPECT_FALSE(page.receiveBuffer.serialPort.isOpen());
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
}
