// The test page in the main window under Xvfb, with real keys and clicks against the simulated board behind the
// programmer's command channel: F7 shows it with its connection taken from the programming settings; runs show
// the board's text, counter and sine in the three views, echo what is sent and record it in every format; the
// "Testen" button hides it, which stops the test, leaves the supply as chosen and releases the board.
#include <algorithm>

#include "MainWindowFixture.h"
#include "rig/TestCentreBoard.h"
#include "gui/SRadioButton.h"
#include "testcentre/LogConfigDlg.h"
#include "support/ViewInput.h"

namespace {

using namespace mainwndtest;

std::string shown(Display& view)
{
    std::string text;
    for (int i = 0; i < view.values.getCount(); ++i)
        text += static_cast<char>(view.values.getAt(i).value);
    return text;
}

class Page_AvrRunTest : public MainWindowFixture {
protected:
    Page_AvrRun& page() { return w().testPage; }

    // Types into the edit and sends it with Return.
    void send(SEdit& edit, const std::string& text)
    {
        viewinput::replaceText(edit, text);
        xinput::tap(XK_Return);
    }

    // Waits until the text view holds count more bytes than it had.
    bool received(size_t count)
    {
        const size_t from = size_t(page().textPanel.text.values.getCount());
        return xinput::pumpUntil([&] { return size_t(page().textPanel.text.values.getCount()) >= from + count; }, 15000);
    }

    // Quiets the board and waits for its end marker, sent as text, in the text view: all it sent.
    std::string finish()
    {
        send(page().numbersEdit, "0xF4");
        send(page().textEdit, rig::endMarker);
        std::string bytes;
        EXPECT_TRUE(xinput::pumpUntil(
            [&] {
                bytes = shown(page().textPanel.text);
                return bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, rig::endMarker) == 0;
            },
            15000));
        return bytes;
    }

    void showTab(ViewPanel& panel)
    {
        ViewPanel* panels[] = {&page().textPanel, &page().digitPanel, &page().osziPanel};
        const int index = int(std::find(std::begin(panels), std::end(panels), &panel) - std::begin(panels));
        TBBUTTON button{};
        STabWindow& tabs = page().tabs;
        SendMessage(tabs.toolbar.handle, TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(&button));
        const SRect rect = tabs.toolbar.getButtonRect(button.idCommand);
        xinput::click(tabs.toolbar.handle, rect.x + rect.width / 2, rect.y + rect.height / 2);
        ASSERT_TRUE(xinput::pumpUntil([&] { return panel.handle && IsWindowVisible(panel.handle); }));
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

    bool startStop(int running)
    {
        return xinput::pumpUntil([&] { return page().running == running && !AvrRunWnd::busy; }, 10000);
    }

    // The recording settings through their dialog: file, type (1 raw, 2 decimal, 3 hexadecimal) and line length.
    void chooseRecording(const std::string& file, int type, const char* blockSize)
    {
        ASSERT_TRUE(viewinput::runDialog([&] { viewinput::click(page().logConfigButton); },
                                         "Einstellen der Datenaufzeichnung",
                                         {viewinput::inShown<LogConfigDlg>([&](LogConfigDlg& dialog) {
                                             viewinput::replaceText(dialog.fileNameEdit, file);
                                             viewinput::click(*dialog.typeGroup.findButton(type));
                                             viewinput::replaceText(dialog.blockSizeEdit, blockSize);
                                             viewinput::click(dialog.okButton);
                                         })}));
    }
};

}  // namespace

TEST_F(Page_AvrRunTest, ProgAndCommFollowTheBoardOfTheProgrammingSettings)
{
    const struct {
        const char* board;
        const char* port;
        const char* prog;
        const char* comm;  // nullptr: the first serial port found, else ttyUSB0
    } cases[] = {
        {"kelvoUsb", "/dev/ttyUSB3", "/dev/ttyUSB3", "/dev/ttyUSB3,9600,N,8,1"},
        {"kelvoUsb2", "ttyACM0", "ttyACM0", "ttyACM0,9600,N,8,1"},
        {"kelvoUsbPro", "ttyUSB1", "kelvoUsbPro", "ttyUSB1,9600,N,8,1"},
        {"telboBoard2", "lpt1", "LPT1", nullptr},
        {"kelvoUsbMini", "ttyUSB0", "", nullptr},
        {"sonst", "", "", nullptr},
    };
    SStringList ports;
    SAvrBoard::getComPorts(ports);
    const std::string firstPort = ports.getCount() ? ports.getAt(0).getBuffer() : "ttyUSB0";
    for (const auto& c : cases) {
        EXPECT_EQ(str(Page_AvrRun::progFor(c.board, c.port)), c.prog) << c.board;
        EXPECT_EQ(str(Page_AvrRun::commFor(c.board, c.port)), c.comm ? c.comm : firstPort + ",9600,N,8,1") << c.board;
    }
}

// F7, a run per recording format, the "Testen" button; the supply and the programmer's mode as the
// programmer's command channel saw them.
TEST_F(Page_AvrRunTest, F7RunsTheBoardShowsEchoesAndRecordsAndTestenLeavesIt)
{
    rig::SimBoard target(rig::testCentreBoard(9600));
    ASSERT_TRUE(target.start()) << target.error();
    rig::SimBoard programmer(rig::commandChannelTo(target));
    ASSERT_TRUE(programmer.start()) << programmer.error();
    open();
    ASSERT_EQ(w().settingsPage.setSetting("board", "kelvoUsb"), 1);
    ASSERT_EQ(w().settingsPage.setSetting(w().worker.getPortKey("kelvoUsb"), programmer.port().c_str()), 1);
    // A stored prog gives way to the board's at every show.
    applicationBasic.userConfig.setValue("AvrRun", "prog", "LPT2");

    // From the editor, where the "Testen" button is enabled.
    pointAtWindow();
    type(XK_Escape);
    ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::editor; }));
    type(XK_F7);
    ASSERT_TRUE(loop([&] {
        return w().getMode() == MainWnd::Mode::test && page().tabs.isCreated() && IsWindowVisible(page().serialBox.handle);
    }));
    xinput::settle();
    EXPECT_EQ(str(page().prog), programmer.port()) << "taken from the board at every show";
    EXPECT_EQ(str(page().commLabel.getWindowText()), programmer.port() + ",9600,N,8,1");
    viewinput::click(page().serialBox);
    viewinput::click(page().recordBox);
    EXPECT_EQ(str(applicationBasic.userConfig.getValue("setup", "serialConnection", "")), "1");
    EXPECT_EQ(str(applicationBasic.userConfig.getValue("setup", "recordData", "")), "1");

    const struct {
        int type;
        const char* blockSize;
        const char* format;  // nullptr: the bytes as they came
    } formats[] = {{1, "0", nullptr}, {2, "16", "%03d "}, {3, "8", "0x%02X "}};
    for (const auto& format : formats) {
        const std::string file = folder.path + "/aufnahme-" + std::to_string(format.type) + ".txt";
        chooseRecording(file, format.type, format.blockSize);
        xinput::moveTo(page().handle, 150, 300);
        xinput::tap(XK_F6);
        ASSERT_TRUE(startStop(1)) << format.type;
        EXPECT_EQ(str(page().startStopButton.getWindowText()), "Stopp");
        EXPECT_FALSE(page().recordBox.isEnabled());
        EXPECT_TRUE(channelState(programmer, "mode d supply on")) << programmer.log();

        std::string sent;
        if (format.type == 1) {
            // Text, then the counter, then the sine: each view shows them.
            for (const char* command : {"0xF1", "0xF2", "0xF3"}) {
                send(page().numbersEdit, command);
                ASSERT_TRUE(received(300)) << command;
            }
        } else {
            send(page().numbersEdit, "0xF2");
            ASSERT_TRUE(received(40));
        }
        send(page().numbersEdit, "0xF4");
        send(page().textEdit, "A");
        send(page().numbersEdit, "22;0x3F");
        const std::string bytes = finish();
        EXPECT_EQ(bytes.substr(bytes.size() - 5), std::string("A\x16\x3F") + rig::endMarker) << "echoed";
        if (format.type == 1) {
            EXPECT_EQ(bytes.rfind("Zeile 0\r\nZeile 1\r\n", 0), 0u);
            EXPECT_NE(bytes.find(rig::testCentreSequence(TC_COUNTER, 200)), std::string::npos);
            EXPECT_NE(bytes.find(rig::testCentreSequence(TC_WAVE, 200)), std::string::npos);
            xinput::settle();
            xinput::screenshot(page().handle, "testseite-text");
            showTab(page().digitPanel);
            ASSERT_TRUE(xinput::pumpUntil([&] { return shown(page().digitPanel.digits) == bytes; }));
            xinput::settle();
            xinput::screenshot(page().handle, "testseite-zahl");
            showTab(page().osziPanel);
            ASSERT_TRUE(xinput::pumpUntil([&] {
                const std::string plotted = shown(page().osziPanel.plot);
                return !plotted.empty() && bytes.size() >= plotted.size() &&
                       bytes.compare(bytes.size() - plotted.size(), plotted.size(), plotted) == 0;
            }));
            xinput::settle();
            xinput::screenshot(page().handle, "testseite-oszi");
            showTab(page().textPanel);
        }

        xinput::moveTo(page().handle, 150, 300);
        xinput::tap(XK_F6);
        ASSERT_TRUE(startStop(0)) << format.type;
        EXPECT_EQ(readAll(file), format.format ? rig::recordedText(bytes, format.format, atoi(format.blockSize)) : bytes)
            << "exactly the bytes that came, type " << format.type;
        EXPECT_TRUE(channelState(programmer, "mode p supply off")) << programmer.log();
    }

    // The "Testen" button leaves the test page: the board keeps its supply and is released.
    SRect button = w().toolbar.getButtonRect(w().testButtonId);
    xinput::click(w().toolbar.handle, button.x + button.width / 2, button.y + button.height / 2);
    ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::editor; }));
    EXPECT_FALSE(IsWindowVisible(page().handle));
    EXPECT_EQ(page().receiveBuffer.connectStack.getCount(), 0) << "a hidden page holds no port";
    EXPECT_TRUE(channelState(programmer, "mode p supply on")) << programmer.log();
    EXPECT_EQ(str(applicationBasic.userConfig.getValue("AvrRun", "prog", "")), programmer.port());
    EXPECT_EQ(str(applicationBasic.userConfig.getValue("AvrRun", "comm", "")), programmer.port() + ",9600,N,8,1");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}
