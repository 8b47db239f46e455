// Serial ports over pseudo-terminals and simulated boards: settings, reads, writes, faults and saved states.
#include "device/SComPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/MainContext.h"
#include "platform/MessageQueue.h"
#include "platform/UiThread.h"
#include "platform/WindowRecord.h"
#include "rig/SimBoard.h"
#include "support/BoxRecorder.h"
#include "support/Bytes.h"
#include "support/PtyPeer.h"
#include "support/TempFolder.h"

namespace {

using testsupport::bytesOf;

// Opens the port on the peer's slave with a settings text naming it.
void openOn(SComPort& port, const PtyPeer& peer, const char* rest = ",9600,N,8,1")
{
    port.settings.fromString((peer.slavePath + rest).c_str());
    ASSERT_EQ(port.open("", nullptr), 1) << port.errorText.getBuffer();
}

}  // namespace

TEST(SComPortSettings, TextsInAndOut)
{
    struct Case {
        const char* text;
        const char* port;
        int baud, parity, data, stop;
        const char* back;
    };
    const Case cases[] = {
        {"ttyUSB0,115200,E,7,2", "ttyUSB0", 115200, 2, 7, 2, "ttyUSB0,115200,E,7,2"},
        {"/dev/pts/3,500000,n,8,1", "/dev/pts/3", 500000, 0, 8, 0, "/dev/pts/3,500000,N,8,1"},
        {",19200", "", 19200, 0, 8, 0, ",19200,N,8,1"},
        {"", "", 9600, 0, 8, 0, ",9600,N,8,1"},
        {"com3,9600,M,8,1.5", "", 9600, 3, 8, 1, ",9600,M,8,1.5"},
        {"lpt1,0x100,x,8,1,5", "", 256, 0, 8, 0, ",256,N,8,1"},
        {"tty,9600,S,5,3", "", 9600, 4, 5, 0, ",9600,S,5,1"},
    };
    for (const auto& c : cases) {
        SComPortSettings s;
        s.fromString(c.text);
        EXPECT_STREQ(s.port.getBuffer(), c.port) << c.text;
        EXPECT_EQ(s.baudRate, c.baud) << c.text;
        EXPECT_EQ(s.parity, c.parity) << c.text;
        EXPECT_EQ(s.dataBits, c.data) << c.text;
        EXPECT_EQ(s.stopBits, c.stop) << c.text;
        EXPECT_EQ(s.isDefault, 0) << c.text;
        EXPECT_STREQ(s.toString().getBuffer(), c.back) << c.text;
    }
    EXPECT_EQ(SComPortSettings().isDefault, 1);
    EXPECT_STREQ(SComPortSettings().toString().getBuffer(), ",9600,N,8,1");
}

TEST(SComPortSettings, SavedAndLoadedFromTheUserConfiguration)
{
    TempFolder folder;
    setenv("XDG_CONFIG_HOME", folder.path.c_str(), 1);
    SComPortSettings saved;
    saved.fromString("ttyACM1,57600,O,7,2");
    ASSERT_EQ(saved.save("Test"), 1);
    SComPortSettings loaded;
    loaded.load("Test");
    EXPECT_STREQ(loaded.toString().getBuffer(), "ttyACM1,57600,O,7,2");
    EXPECT_EQ(loaded.isDefault, 0);

    // No Port key: all defaults, whatever else the section holds.
    loaded.load("Missing");
    EXPECT_EQ(loaded.isDefault, 1);
}

TEST(SComPort, OpenFailures)
{
    SComPort port;
    EXPECT_EQ(port.open("", nullptr), 0);
    EXPECT_STREQ(port.errorText.getBuffer(), "Es wurde kein serieller Port angegeben.");
    EXPECT_EQ(port.open("/nonexistent/ttyX", nullptr), 0);
    EXPECT_STREQ(port.errorText.getBuffer(), "Der Port /nonexistent/ttyX konnte nicht geöffnet werden.");
    EXPECT_EQ(port.open("/dev/null", nullptr), 0) << "not a terminal";
    EXPECT_EQ(port.isOpen(), 0);

    PtyPeer peer;
    SComPort first;
    openOn(first, peer);
    SComPort second;
    EXPECT_EQ(second.open(peer.slavePath.c_str(), nullptr), 0) << "held by the first";
    first.close(0);
    EXPECT_EQ(second.open(peer.slavePath.c_str(), nullptr), 1) << second.errorText.getBuffer();
}

TEST(SComPort, CheckPortTellsALineThatIsThereFromANameThatIsNone)
{
    PtyPeer peer;
    const struct {
        std::string port;
        int there;
        const char* reason;
    } cases[] = {
        {peer.slavePath, 1, ""},
        {"", 0, "Es wurde kein serieller Port angegeben."},
        {"/nonexistent/ttyX", 0, "Der Port /nonexistent/ttyX konnte nicht geöffnet werden."},
        {"/dev/null", 0, "Der Port /dev/null konnte nicht geöffnet werden."},
        {"com1", 0, "Der Port com1 konnte nicht geöffnet werden."},
    };
    for (const auto& c : cases) {
        SString reason;
        EXPECT_EQ(SComPort::checkPort(c.port.c_str(), reason), c.there) << c.port;
        EXPECT_STREQ(reason.getBuffer(), c.reason) << c.port;
    }
    SComPort holder;
    openOn(holder, peer);
    SString reason;
    EXPECT_EQ(SComPort::checkPort(peer.slavePath.c_str(), reason), 1) << "held by another, still there";
    SComPort second;
    EXPECT_EQ(second.open(peer.slavePath.c_str(), nullptr), 0) << "and still held after the check";
}

TEST(SComPort, LineSettingsTheLineCannotDo)
{
    struct Case {
        const char* settings;
        const char* reason;
    };
    const Case cases[] = {
        {",9600,N,9,1", "(Die Leitung kann keine 9 Datenbits übertragen.)"},
        {",9600,N,4,1", "(Die Leitung kann keine 4 Datenbits übertragen.)"},
        {",9600,M,8,1", "(Die Leitung kann diese Parität nicht übertragen.)"},
        {",9600,S,8,1", "(Die Leitung kann diese Parität nicht übertragen.)"},
        {",9600,N,8,1.5", "(1,5 Stoppbits gibt es nur mit 5 Datenbits.)"},
    };
    PtyPeer peer;
    for (const auto& c : cases) {
        SComPort port;
        port.settings.fromString(c.settings);
        EXPECT_EQ(port.open(peer.slavePath.c_str(), nullptr), 0) << c.settings;
        EXPECT_EQ(bytesOf(port.errorText), "Der Port " + peer.slavePath + " konnte nicht konfiguriert werden." + c.reason);
        EXPECT_EQ(port.isOpen(), 0);
    }
    SComPort closed;
    BoxRecorder boxes;
    EXPECT_EQ(closed.configure(",9600,N,8,1"), 0);
    EXPECT_EQ(boxes.take(), "SComPort::_setState(..) Zugriff auf nicht geöffneten Port.");
    EXPECT_EQ(closed.write(SString("x")), 0);
    EXPECT_EQ(closed.readByte(10), 0);
    EXPECT_NE(closed.errorText.find("nicht geöffneten Port"), -1);
}

TEST(SComPort, RoundTripsAtRatesWithAndWithoutBnnnConstants)
{
    PtyPeer peer;
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    for (const char* rate : {"9600", "14400", "115200", "250000", "256000", "500000"}) {
        SComPort port;
        openOn(port, peer, (std::string(",") + rate + ",N,8,1").c_str());
        ASSERT_EQ(port.write(all.data(), 256), 1) << rate;
        EXPECT_EQ(peer.receive(256), all) << rate;
        ASSERT_TRUE(peer.send(all));
        SMem data;
        ASSERT_EQ(port.read(data, 2000, 256), 1) << rate;
        EXPECT_EQ(bytesOf(data), all) << rate;
    }
}

TEST(SComPort, ReadsByCountAndTerminator)
{
    PtyPeer peer;
    SComPort port;
    openOn(port, peer);
    SMem data;

    ASSERT_TRUE(peer.send("abcde"));
    EXPECT_EQ(port.read(data, 1000, 3), 1);
    EXPECT_EQ(bytesOf(data), "abc");
    EXPECT_EQ(port.read(data, 1000, 2), 1);
    EXPECT_EQ(bytesOf(data), "de");
    EXPECT_EQ(port.read(data, 1000, 0), 1);

    // A time-out: the bytes taken come first, the rest reads as 0xFF in the text form;
    // a received zero byte stays zero.
    ASSERT_TRUE(peer.send(std::string("x\0", 2)));
    SString text;
    EXPECT_EQ(port.read(text, 100, 4), 0);
    EXPECT_EQ(bytesOf(text), std::string("x\0\xFF\xFF", 4));

    struct Case {
        std::string incoming, terminator, taken, left;
    };
    const Case cases[] = {
        {"ok\r\nx", "\n", "ok\r\n", "x"},
        {"ook", "ok", "ook", ""},
        {"oxok", "ok", "oxok", ""},
        {"aabab!", "abab", "aabab", "!"},
        {std::string("\0\0z", 3), std::string("\0z", 2), std::string("\0\0z", 3), ""},
    };
    for (const auto& c : cases) {
        port.purge();
        ASSERT_TRUE(peer.send(c.incoming));
        SString term = SString::fromBytes(c.terminator.data(), static_cast<int>(c.terminator.size()));
        EXPECT_EQ(port.read(text, 1000, term), 1) << c.incoming;
        EXPECT_EQ(bytesOf(text), c.taken);
        EXPECT_EQ(port.read(data, 50, -1), c.left.empty() ? 0 : 1);
        EXPECT_EQ(bytesOf(data).substr(0, c.left.size()), c.left);
    }
    ASSERT_TRUE(peer.send("oo"));
    EXPECT_EQ(port.read(data, 100, SString("ok")), 0);
    EXPECT_EQ(bytesOf(data), "oo");
}

// A pseudo-terminal takes a few KiB at a time: the rest of a long write follows as the peer
// reads. A line whose peer is gone fails the write.
TEST(SComPort, LongWritesGoOutWholeAndFailedWritesFail)
{
    auto peer = std::make_unique<PtyPeer>();
    SComPort port;
    openOn(port, *peer);
    std::string bytes(100000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    std::string received;
    std::thread reader([&] { received = peer->receive(bytes.size(), 20000); });
    EXPECT_EQ(port.write(bytes.data(), static_cast<int>(bytes.size())), 1) << port.errorText.getBuffer();
    reader.join();
    EXPECT_TRUE(received == bytes) << received.size();

    peer.reset();
    EXPECT_EQ(port.write(SString("lost")), 0);
    EXPECT_FALSE(port.errorText.isEmpty());
}

TEST(SComPort, FullReceiveBufferDropsTheOldestByte)
{
    PtyPeer peer;
    SComPort port;
    openOn(port, peer);
    std::string bytes;
    for (int i = 0; i < 401; ++i)
        bytes += static_cast<char>('A' + i % 26);
    ASSERT_TRUE(peer.send(bytes));
    // Waits for all 401 to have passed the reader (the buffer keeps counting the dropped).
    SMem data;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (port.receiveBuffer.getOverwriteCount() < 1 && std::chrono::steady_clock::now() < deadline)
        platform::waitForEvents(10);
    ASSERT_EQ(port.receiveBuffer.getOverwriteCount(), 1);
    ASSERT_EQ(port.read(data, 1000, 400), 1);
    EXPECT_EQ(bytesOf(data), bytes.substr(1));
}

TEST(SComPort, SavedStatesReopenWithTheirSettings)
{
    PtyPeer peer;
    SComPort port;
    openOn(port, peer, ",19200,N,8,1");
    port.saveState();
    ASSERT_EQ(port.configure((peer.slavePath + ",500000,N,8,1").c_str()), 1);
    EXPECT_EQ(port.settings.baudRate, 500000);
    ASSERT_EQ(port.restore(), 1) << port.errorText.getBuffer();
    EXPECT_EQ(port.isOpen(), 1);
    EXPECT_EQ(port.settings.baudRate, 19200);
    EXPECT_EQ(bytesOf(port.settings.port), peer.slavePath);
    EXPECT_EQ(port.restore(), 0);

    // A configure with no port name leaves none to reopen: an error, not some default port.
    port.saveState();
    port.configure(",9600,N,8,1");
    port.saveState();
    EXPECT_EQ(port.restore(), 0);
    EXPECT_STREQ(port.errorText.getBuffer(), "Es wurde kein serieller Port angegeben.");
}

// The reader sends each byte to the notify window before it enters the buffer; a close on the
// window's thread while the reader waits inside such a send ends.
TEST(SComPort, NotifiesAWindowAndClosesWhileASendWaits)
{
    ASSERT_TRUE(platform::initUiThread());
    static std::string notified;
    static SComPort* observed;
    static int bufferedAtNotify;
    notified.clear();
    HWND window = platform::createWindowRecord([](HWND, UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        if (message == SCOMPORT_RECEIVED) {
            notified += static_cast<char>(lParam);
            bufferedAtNotify = observed->receiveBuffer.getCount();
        }
        return 0;
    });
    PtyPeer peer;
    SComPort port;
    observed = &port;
    port.settings.fromString(peer.slavePath.c_str());
    ASSERT_EQ(port.open("", window), 1);
    ASSERT_TRUE(peer.send("hi"));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (notified.size() < 2 && std::chrono::steady_clock::now() < deadline)
        platform::waitForEvents(10);
    EXPECT_EQ(notified, "hi");
    EXPECT_EQ(bufferedAtNotify, 1) << "the second byte is notified before it is buffered";
    SMem data;
    ASSERT_EQ(port.read(data, 2000, 2), 1);
    EXPECT_EQ(bytesOf(data), "hi");

    // A stream of bytes keeps the reader inside sends; close must still end.
    std::thread sender([&] { peer.send(std::string(20000, 'z')); });
    while (notified.size() < 10)
        platform::waitForEvents(10);
    port.close(0);
    EXPECT_EQ(port.isOpen(), 0);
    sender.join();
    platform::destroyWindowRecord(window);
}

// The simulated board runs the echo firmware at the rate the port uses.
TEST(SComPort, EchoesThroughASimulatedBoard)
{
    struct Case {
        const char* mcu;
        int baud;
    };
    const Case cases[] = {{"atmega328p", 9600}, {"atmega328p", 115200}, {"atmega328p", 250000},
                          {"atmega328p", 500000}, {"atmega2560", 500000}};
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mcu) + " " + std::to_string(c.baud));
        rig::SimBoard::Config config;
        config.mcu = c.mcu;
        config.images = {rig::SimBoard::firmware("echo_" + std::string(c.mcu) + "_" + std::to_string(c.baud) + ".hex")};
        rig::SimBoard board(config);
        ASSERT_TRUE(board.start()) << board.error();
        SComPort port;
        port.settings.fromString((board.port() + "," + std::to_string(c.baud) + ",N,8,1").c_str());
        ASSERT_EQ(port.open("", nullptr), 1) << port.errorText.getBuffer();
        ASSERT_EQ(port.write(all.data(), 256), 1);
        SMem data;
        ASSERT_EQ(port.read(data, 5000, 256), 1);
        EXPECT_EQ(bytesOf(data), all);
        ASSERT_EQ(port.write(SString("ok?\n")), 1);
        EXPECT_EQ(port.read(data, 2000, SString("\n")), 1);
        EXPECT_EQ(bytesOf(data), "ok?\n");
        port.close(0);
        EXPECT_EQ(board.stop(), 0);
    }
}
