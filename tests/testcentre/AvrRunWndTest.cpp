// The test window under Xvfb with real clicks and keys against the simulated board: runs with the board's own
// port, through the programmer's command channel and with the Pro, what is sent and echoed, the recording file
// and stops while the board sends, F6 and Return, the enabling of the controls, failed connections, a
// recording failure, the stored settings.
#include "PageFixture.h"

#include <filesystem>
#include <iterator>

#include "rig/TestCentreBoard.h"
#include "support/TempFolder.h"
#include "testcentre/AvrRunWnd.h"

namespace {

std::string shown(Display& view)
{
    std::string text;
    for (int i = 0; i < view.values.getCount(); ++i)
        text += static_cast<char>(view.values.getAt(i).value);
    return text;
}

class AvrRunWndTest : public PageFixture {
protected:
    static void SetUpTestSuite()
    {
        PageFixture::SetUpTestSuite();
        copySourceImages();
        const std::string source = std::string(PENDRIX_SOURCE_DIR) + "/resources/";
        std::filesystem::copy_file(source + "platine.ini", program->path() + "/KIV-Resourcen/platine.ini",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    void SetUp() override
    {
        PageFixture::SetUp();
        config().setValue("setup", "serialConnection", "1");
        config().setValue("setup", "recordData", "0");
    }

    void openWindow(const std::string& prog, const std::string& comm, int powerControl)
    {
        window.designedRect.set(10, 10, 820, 620, 0);
        window.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        ASSERT_TRUE(window.create(nullptr));
        window.show(SW_SHOW);
        ASSERT_TRUE(xinput::pumpUntil([&] { return window.tabs.isCreated() && window.textPanel.text.isCreated(); }));
        window.setProg(prog.c_str());
        window.setComm(comm.c_str());
        window.setPower(powerControl, 1);
        // Keys go to the window under the pointer: the board picture's.
        xinput::moveTo(window.handle, 150, 300);
        xinput::focusFollowsPointer();
    }

    // Types into the edit and sends it with Return.
    void send(SEdit& edit, const std::string& text)
    {
        viewinput::replaceText(edit, text);
        xinput::tap(XK_Return);
    }

    // Quiets the board and waits until its end marker, sent as text, has come back.
    std::string finish(Display& view)
    {
        send(window.numbersEdit, "0xF4");
        send(window.textEdit, rig::endMarker);
        std::string bytes;
        EXPECT_TRUE(xinput::pumpUntil(
            [&] {
                bytes = shown(view);
                return bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, rig::endMarker) == 0;
            },
            15000));
        return bytes;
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

    AvrRunWnd window;
};

}  // namespace

TEST_F(AvrRunWndTest, NumbersAreReadAsWrittenAndTextThatIsNoNumberIsRefused)
{
    const struct {
        const char* text;
        std::string bytes;  // "-" refused
    } cases[] = {
        {"22;0x3F;0b10010110", "\x16\x3F\x96"}, {"1 2  3;;4", "\x01\x02\x03\x04"}, {"256", std::string(1, '\0')},
        {"-1", "\xFF"}, {"0X3F", "\x3F"}, {"#1A2B3C", "\x1A"}, {"+7", "\x07"}, {"", ""},
        {"abc", "-"}, {"12 zwei", "-"}, {"0x", "-"}, {"0b102", "-"}, {"#12", "-"},
    };
    for (const auto& c : cases) {
        SMem bytes;
        SString reason;
        const int read = AvrRunWnd::readNumbers(c.text, bytes, reason);
        const std::string got(reinterpret_cast<const char*>(bytes.getBuffer()), size_t(bytes.getSize()));
        EXPECT_EQ(read ? got : std::string("-"), c.bytes) << c.text;
        if (!read) {
            EXPECT_NE(std::string(reason.getBuffer()).find("ist keine Zahl"), std::string::npos) << c.text;
        }
    }
}

// Without power control: the data connection on the board's own port. The sine streams, is
// quieted; text and numbers sent with Return come back; F6 stops; the recording holds the run.
TEST_F(AvrRunWndTest, ARunShowsWhatTheBoardSendsEchoesAndRecordsIt)
{
    rig::SimBoard board(rig::testCentreBoard(115200));
    ASSERT_TRUE(board.start()) << board.error();
    TempFolder folder;
    const std::string file = folder.path + "/aufnahme.txt";
    config().setValue("setup", "recordData", "1");
    config().setValue("setup", "logfile-name", file.c_str());
    config().setValue("setup", "logfile-typ", "HEX");
    config().setValue("setup", "logfile-blocksize", "16");
    openWindow("", board.port() + ",115200,N,8,1", 0);
    EXPECT_FALSE(window.sendTextButton.isEnabled()) << "usable only while running";

    viewinput::click(window.startStopButton);
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.running == 1 && !AvrRunWnd::busy; }));
    EXPECT_EQ(std::string(window.startStopButton.getWindowText().getBuffer()), "Stopp");
    EXPECT_TRUE(window.sendTextButton.isEnabled());
    EXPECT_FALSE(window.comConfigButton.isEnabled());
    EXPECT_FALSE(window.recordBox.isEnabled());

    send(window.numbersEdit, "0xF3");
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.textPanel.text.values.getCount() > 300; }, 15000));
    send(window.numbersEdit, "0xF4");
    send(window.textEdit, "A");
    send(window.numbersEdit, "22;0x3F");
    const std::string bytes = finish(window.textPanel.text);
    const std::string echoed = std::string("A\x16\x3F") + rig::endMarker;
    ASSERT_GT(bytes.size(), echoed.size());
    EXPECT_EQ(bytes, rig::testCentreSequence(TC_WAVE, bytes.size() - echoed.size()) + echoed);
    xinput::screenshot(window.handle, "testfenster");
    // The tab window from 310, 205 to 10 pixels before the right and 50 before the bottom edge.
    const SSize client = window.getClientSize();
    const SRect tabs = window.tabs.getWindowRect(0);
    EXPECT_EQ(tabs.x, 310);
    EXPECT_EQ(tabs.y, 205);
    EXPECT_EQ(client.width - tabs.getRight(), 10);
    EXPECT_EQ(client.height - tabs.getBottom(), 50) << "22 pixels taller than its pages";

    xinput::tap(XK_F6);
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.running == 0 && !AvrRunWnd::busy; }));
    EXPECT_EQ(std::string(window.startStopButton.getWindowText().getBuffer()), "Start");
    EXPECT_FALSE(window.sendTextButton.isEnabled());
    EXPECT_EQ(readBytes(file), rig::recordedText(bytes, "0x%02X ", 16)) << "exactly the bytes that came";
    EXPECT_EQ(shown(window.textPanel.text), bytes) << "the views keep the run after the stop";
    EXPECT_TRUE(boxes.boxes.empty());
}

// With power control on a serial port: the programmer's command channel is found, switched to
// data mode and supply, and carries the board's bytes on the same port.
TEST_F(AvrRunWndTest, ARunThroughTheProgrammersCommandChannel)
{
    rig::SimBoard target(rig::testCentreBoard(115200));
    ASSERT_TRUE(target.start()) << target.error();
    rig::SimBoard programmer(rig::commandChannelTo(target));
    ASSERT_TRUE(programmer.start()) << programmer.error();
    openWindow(programmer.port(), programmer.port() + ",115200,N,8,1", 1);

    xinput::tap(XK_F6);
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.running == 1 && !AvrRunWnd::busy; }, 10000));
    EXPECT_EQ(window.receiveBuffer.channelKind, SAvrBoard::ChannelKelvoUsb);
    send(window.numbersEdit, "0xF2");
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.textPanel.text.values.getCount() > 500; }, 15000));
    const std::string bytes = finish(window.textPanel.text);
    EXPECT_EQ(bytes, rig::testCentreSequence(TC_COUNTER, bytes.size() - 2) + rig::endMarker);
    xinput::tap(XK_F6);
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.running == 0 && !AvrRunWnd::busy; }, 10000));
    EXPECT_EQ(window.receiveBuffer.connectStack.getCount(), 0) << "the stop releases the board";
    EXPECT_TRUE(boxes.boxes.empty());
}

// The USB programmer Pro: the window switches its mode on a channel of its own at 500000 Bd, data
// mode before the data connection on the same port, whether power control is on or not, and
// programming mode after the stop. Without the serial connection it is made quiet and left so.
TEST_F(AvrRunWndTest, AProRunSwitchesTheProgrammerOnAChannelOfItsOwn)
{
    rig::SimBoard target(rig::testCentreBoard(500000));
    ASSERT_TRUE(target.start()) << target.error();
    rig::SimBoard programmer(rig::commandChannelTo(target));
    ASSERT_TRUE(programmer.start()) << programmer.error();
    openWindow("kelvoUsbPro", programmer.port() + ",500000,N,8,1", 0);

    xinput::tap(XK_F6);
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.running == 1 && !AvrRunWnd::busy; }, 10000));
    EXPECT_TRUE(channelState(programmer, "mode d supply off")) << programmer.log();
    EXPECT_EQ(std::string(window.receiveBuffer.connectStack.join(";").getBuffer()),
              "prog,unknown;data," + programmer.port() + ",500000,N,8,1")
        << "no programmer connection of the board's";
    send(window.numbersEdit, "0xF2");
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.textPanel.text.values.getCount() > 2000; }, 15000));
    const std::string bytes = finish(window.textPanel.text);
    EXPECT_EQ(bytes, rig::testCentreSequence(TC_COUNTER, bytes.size() - 2) + rig::endMarker);
    xinput::screenshot(window.handle, "testfenster-pro");
    xinput::tap(XK_F6);
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.running == 0 && !AvrRunWnd::busy; }, 10000));
    EXPECT_TRUE(channelState(programmer, "mode p supply off")) << programmer.log();
    EXPECT_EQ(window.receiveBuffer.connectStack.getCount(), 0);

    // F6 twice right after the tick: the start disables the box that has the focus.
    window.setPower(1, 1);
    viewinput::click(window.serialBox);
    xinput::tap(XK_F6);
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.running == 1 && !AvrRunWnd::busy; }, 10000));
    EXPECT_TRUE(channelState(programmer, "mode q supply off")) << programmer.log();
    EXPECT_FALSE(window.receiveBuffer.isConnectedData());
    xinput::tap(XK_F6);
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.running == 0 && !AvrRunWnd::busy; }, 10000));
    const std::string log = programmer.log();
    EXPECT_EQ(log.substr(log.rfind("mode ")), "mode q supply off\n") << "quiet after the stop";
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(AvrRunWndTest, ModifiedF6AndReturnDoNothingAndAStartWithoutSerialSendsNothing)
{
    config().setValue("setup", "serialConnection", "0");
    openWindow("", "ttyS0,9600,N,8,1", 0);
    EXPECT_FALSE(window.recordBox.isEnabled()) << "recording goes with the serial connection";
    viewinput::click(window.textEdit);
    for (KeySym modifier : {XK_Control_L, XK_Shift_L}) {
        xinput::tap(XK_F6, {modifier});
        EXPECT_EQ(window.running, 0);
    }
    xinput::tap(XK_F6);
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.running == 1 && !AvrRunWnd::busy; }));
    EXPECT_FALSE(window.sendTextButton.isEnabled()) << "no serial connection";
    EXPECT_FALSE(window.receiveBuffer.isConnectedData());
    EXPECT_EQ(window.receiveBuffer.isRecording(), 0);
    send(window.textEdit, "x");
    EXPECT_EQ(window.receiveBuffer.getCount(), 0);
    xinput::tap(XK_F6);
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.running == 0 && !AvrRunWnd::busy; }));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(AvrRunWndTest, FailedConnectionsLeaveTheWindowStoppedAndSayWhy)
{
    const struct {
        const char* prog;
        const char* comm;
        int powerControl;
        const char* box;
    } cases[] = {
        {"/dev/pendrix-fehlt", "/dev/pendrix-fehlt,9600,N,8,1", 1,
         "Fehler: es konnte keine Verbindung zum Board hergestellt werden.\r\n"},
        {"", "/dev/pendrix-fehlt,9600,N,8,1", 0,
         "Fehler beim Öffnen des ComPorts.\r\nDer Port /dev/pendrix-fehlt konnte nicht geöffnet werden."},
    };
    openWindow("", "", 0);
    for (const auto& c : cases) {
        window.setProg(c.prog);
        window.setComm(c.comm);
        window.setPower(c.powerControl, 1);
        boxes.boxes.clear();
        viewinput::click(window.startStopButton);
        ASSERT_TRUE(xinput::pumpUntil([&] { return !boxes.boxes.empty(); }, 10000)) << c.prog;
        EXPECT_EQ(boxes.boxes[0].text.rfind(c.box, 0), 0u) << boxes.boxes[0].text;
        EXPECT_EQ(boxes.boxes[0].caption, "Fehler");
        EXPECT_EQ(window.running, 0);
        EXPECT_EQ(std::string(window.startStopButton.getWindowText().getBuffer()), "Start");
        EXPECT_EQ(AvrRunWnd::busy, 0);
    }
}

// The reader thread cannot open the recording file: the window says so once, however many bytes come.
TEST_F(AvrRunWndTest, ARecordingFailureIsShownOnce)
{
    rig::SimBoard board(rig::testCentreBoard(115200));
    ASSERT_TRUE(board.start()) << board.error();
    config().setValue("setup", "recordData", "1");
    config().setValue("setup", "logfile-name", "/pendrix-fehlt/aufnahme.txt");
    openWindow("", board.port() + ",115200,N,8,1", 0);
    xinput::tap(XK_F6);
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.running == 1 && !AvrRunWnd::busy; }));
    send(window.numbersEdit, "0xF1");
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.textPanel.text.values.getCount() > 1000; }, 15000));
    finish(window.textPanel.text);
    xinput::tap(XK_F6);
    ASSERT_TRUE(xinput::pumpUntil([&] { return window.running == 0 && !AvrRunWnd::busy; }));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.rfind("Fehler beim öffnen der Datei '/pendrix-fehlt/aufnahme.txt'", 0), 0u);
}

TEST_F(AvrRunWndTest, HidingStoresTheSerialAndPowerSettings)
{
    openWindow("LPT2", "ttyUSB1,19200,E,7,1", 1);
    window.setPower(1, 0);
    window.hide();
    EXPECT_EQ(stored("AvrRun", "prog"), "LPT2");
    EXPECT_EQ(stored("AvrRun", "comm"), "ttyUSB1,19200,E,7,1");
    EXPECT_EQ(stored("AvrRun", "powerControl"), "1");
    EXPECT_EQ(stored("AvrRun", "powerOnLeave"), "0");
}

// Stops while the board sends its counter at 500000 Bd, on each road: every run's recording holds
// exactly the bytes that came up to its stop, and the next run's only its own. The Pro road
// switches the programmer's mode on a channel of its own and leaves the data connection to its
// release; a byte there that came after the recording had ended once opened the file again.
TEST_F(AvrRunWndTest, StopsWhileTheBoardSendsRecordExactlyWhatCameOnEveryRoad)
{
    TempFolder folder;
    const std::string file = folder.path + "/aufnahme.bin";
    config().setValue("setup", "recordData", "1");
    config().setValue("setup", "logfile-name", file.c_str());
    config().setValue("setup", "logfile-typ", "BIN");
    openWindow("", "", 0);
    const struct {
        const char* road;
        bool programmer;   // the board behind the programmer's command channel
        const char* prog;  // nullptr: the programmer's port
        int powerControl;
        int stops;
    } roads[] = {
        {"eigener Port", false, "", 0, 10},
        {"Kommandokanal", true, nullptr, 1, 10},
        // Before the recording waited for the unhooking, about one stop in twenty here met a byte
        // in flight: a hundred stops see such a fault.
        {"Pro", true, "kelvoUsbPro", 1, 100},
    };
    for (const auto& road : roads) {
        rig::SimBoard target(rig::testCentreBoard(500000));
        ASSERT_TRUE(target.start()) << target.error();
        rig::SimBoard programmer(rig::commandChannelTo(target));
        if (road.programmer) {
            ASSERT_TRUE(programmer.start()) << programmer.error();
        }
        const std::string port = road.programmer ? programmer.port() : target.port();
        window.setProg(road.prog ? road.prog : port.c_str());
        window.setComm((port + ",500000,N,8,1").c_str());
        window.setPower(road.powerControl, 1);
        for (int stop = 0; stop < road.stops; ++stop) {
            xinput::tap(XK_F6);
            ASSERT_TRUE(xinput::pumpUntil([&] { return window.running == 1 && !AvrRunWnd::busy; }, 10000)) << road.road;
            // On its own port the board is reset at every open; behind the programmer it is not.
            window.receiveBuffer.sendData(static_cast<char>(TC_COUNTER));
            ASSERT_TRUE(xinput::pumpUntil([&] { return window.receiveBuffer.getCount() > 500; }, 10000)) << road.road;
            xinput::tap(XK_F6);
            ASSERT_TRUE(xinput::pumpUntil([&] { return window.running == 0 && !AvrRunWnd::busy; }, 10000)) << road.road;
            const std::string came = testsupport::held(window.receiveBuffer), recorded = readBytes(file);
            ASSERT_TRUE(recorded == came)
                << road.road << ", stop " << stop << ": " << recorded.size() << " bytes recorded of " << came.size();
        }
    }
    EXPECT_TRUE(boxes.boxes.empty());
}
