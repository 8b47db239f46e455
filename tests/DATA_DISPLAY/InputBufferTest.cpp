// The receive buffer and its recording: byte numbers over a full ring, the file formats and settings, failures
// reported once, settings changed under a reading thread, and the roads from the simulated board on a pty,
// directly and through the programmer's command channel.
#include "DATA_DISPLAY/InputBufferLogged.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

#include "platform/UiThread.h"
#include "rig/TestCentreBoard.h"
#include "support/BoxRecorder.h"
#include "support/McuDatabaseFolder.h"
#include "support/ReceivedBytes.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

namespace {

using testsupport::feed;
using testsupport::held;

class InputBufferTest : public testing::Test {
protected:
    std::string path(const std::string& name) { return folder.path + "/" + name; }

    TempFolder folder;
    BoxRecorder boxes;
    InputBufferLogged buffer;
};

}  // namespace

TEST_F(InputBufferTest, FullRingKeepsTheNewestBytesUnderTheirNumbers)
{
    buffer.setBufferSize(102400);
    const int extra = 1000;
    std::string bytes;
    for (int i = 0; i < 102400 + extra; ++i)
        bytes += static_cast<char>(i * 13 % 251);
    feed(buffer, bytes);

    EXPECT_EQ(buffer.getCount(), 102400);
    EXPECT_EQ(buffer.getDroppedCount(), extra);
    unsigned char byte = 0x5A;
    EXPECT_EQ(buffer.getByteAt(0, byte), -1);
    EXPECT_EQ(buffer.getByteAt(extra - 1, byte), -1) << "dropped";
    EXPECT_EQ(buffer.getByteAt(102400 + extra, byte), -1) << "still to come";
    EXPECT_EQ(byte, 0x5A) << "a failed look leaves the byte alone";
    EXPECT_EQ(buffer.getByteAt(extra, byte), extra);
    EXPECT_EQ(byte, static_cast<unsigned char>(bytes[extra]));
    EXPECT_EQ(held(buffer), bytes.substr(extra));

    buffer.clear();
    EXPECT_EQ(buffer.getCount(), 0);
    EXPECT_EQ(buffer.getDroppedCount(), 0);
    feed(buffer, "x");
    EXPECT_EQ(buffer.getByteAt(0, byte), 0) << "numbering starts again at the clear";
    EXPECT_EQ(byte, 'x');
}

TEST_F(InputBufferTest, RecordsEachFormatAsItsTableSays)
{
    const struct {
        const char* type;
        int blockSize;
        std::string bytes;
        std::string file;
    } cases[] = {
        {"BIN", 2, std::string("A\0\r\xFF", 4), std::string("A\0\r\xFF", 4)},
        {"DEC", 2, "\x41\x0D\xFF", "065 013 \r\n255 "},
        {"HEX", 2, "\x41\x0D\xFF", "0x41 0x0D \r\n0xFF "},
        {"DEC", 0, std::string("\0\x07\xC8", 3), "000 007 200 "},
        {"HEX", 1, "\n", "0x0A \r\n"},
        {"dec", 2, "AB", ""},
    };
    for (const auto& c : cases) {
        const std::string file = path(std::string(c.type) + std::to_string(c.blockSize));
        buffer.setLogging(1, file.c_str(), c.type, c.blockSize);
        feed(buffer, c.bytes);
        buffer.closeLog();
        ASSERT_TRUE(std::filesystem::exists(file)) << c.type << ": the first byte creates the file";
        EXPECT_EQ(readBytes(file), c.file) << c.type << " " << c.blockSize;
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(InputBufferTest, SettingsApplyAtTheNextByteAndANewNameAfterTheClose)
{
    buffer.setLogging(1, path("a").c_str(), "DEC", 3);
    buffer.setLogging(1, "", "", -11);
    EXPECT_EQ(buffer.isRecording(), 1);
    EXPECT_EQ(std::string(buffer.getFileName().getBuffer()), path("a"));
    EXPECT_EQ(std::string(buffer.getType().getBuffer()), "DEC");
    EXPECT_EQ(buffer.getBlockSize(), 3) << "empty texts and -11 keep what was set";

    feed(buffer, "AB");
    buffer.setLogging(1, path("b").c_str(), "HEX", 0);
    feed(buffer, "C");
    buffer.setLogging(1, "", "DEC", 2);
    feed(buffer, "D");
    buffer.closeLog();
    EXPECT_EQ(readBytes(path("a")), "065 066 0x43 068 \r\n")
        << "type and block size change at once; a smaller size ends the line; the open file is kept";
    EXPECT_FALSE(std::filesystem::exists(path("b")));

    feed(buffer, "E");
    buffer.closeLog();
    EXPECT_EQ(readBytes(path("b")), "069 ") << "the new name once the file was closed";
    feed(buffer, "F");
    buffer.closeLog();
    EXPECT_EQ(readBytes(path("b")), "070 ") << "a new start empties the file";

    buffer.setLogging(0, "", "", -11);
    feed(buffer, "G");
    buffer.closeLog();
    EXPECT_EQ(readBytes(path("b")), "070 ") << "recording off";
}

TEST_F(InputBufferTest, AnEmptyFileNameSwitchesTheRecordingOffSilently)
{
    buffer.setLogging(1, "", "BIN", 0);
    feed(buffer, "xyz");
    EXPECT_EQ(buffer.isRecording(), 0);
    SString error;
    EXPECT_EQ(buffer.takeError(error), 0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(held(buffer), "xyz");
}

// The reader thread shows no box; the user-interface thread takes the failure once, however many
// bytes come, and the next start tries again.
TEST_F(InputBufferTest, AFileThatCannotBeOpenedIsReportedOnceAndTriedAgainAtTheNextStart)
{
    const std::string file = path("fehlt/daten.txt");
    buffer.setLogging(1, file.c_str(), "BIN", 0);
    feed(buffer, "abc");
    SString error;
    ASSERT_EQ(buffer.takeError(error), 1);
    EXPECT_EQ(std::string(error.getBuffer()).rfind("Fehler beim öffnen der Datei '" + file + "'\r\n", 0), 0u)
        << error.getBuffer();
    feed(buffer, "def");
    EXPECT_EQ(buffer.takeError(error), 0) << "reported once";
    EXPECT_TRUE(boxes.boxes.empty()) << "no box from the reader thread";
    EXPECT_EQ(held(buffer), "abcdef") << "the buffer itself goes on";

    buffer.closeLog();
    std::filesystem::create_directory(path("fehlt"));
    feed(buffer, "g");
    buffer.closeLog();
    EXPECT_EQ(readBytes(file), "g");
}

// Raw bytes count as values in line too, past 2^32 (twelve hours at 500000 Bd pass 2^31): after
// 2^32 of them into a pipe, a decimal recording in lines of 16 ends its first line at once. The
// raw bytes go on to /dev/null inside the kernel; what comes after them is read.
TEST_F(InputBufferTest, TheRecordingCountsValuesInLinePastThirtyTwoBits)
{
    const std::string pipe = path("leitung");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const long long raw = 1LL << 32;
    long long drained = 0;
    std::string after;
    std::thread reader([&] {
        const int in = open(pipe.c_str(), O_RDONLY);
        const int sink = open("/dev/null", O_WRONLY);
        fcntl(in, F_SETPIPE_SZ, 1 << 20);
        for (ssize_t n = 1; n > 0 && drained < raw; drained += n)
            n = splice(in, nullptr, sink, nullptr, size_t(std::min<long long>(raw - drained, 1 << 20)), 0);
        char bytes[256];
        for (ssize_t n; (n = read(in, bytes, sizeof bytes)) > 0;)
            after.append(bytes, size_t(n));
        close(sink);
        close(in);
    });
    buffer.setLogging(1, pipe.c_str(), "BIN", 0);
    SMem block(1 << 24);
    for (long long fed = 0; fed < raw; fed += block.getSize())
        buffer.onData(block, block.getSize(), 0, 0);
    buffer.setLogging(1, "", "DEC", 16);
    feed(buffer, "AB");
    buffer.closeLog();
    reader.join();
    EXPECT_EQ(drained, raw);
    EXPECT_EQ(after, "065 \r\n066 ");
    EXPECT_TRUE(boxes.boxes.empty());
}

// The settings change from the user-interface thread while the reader thread records: every
// file holds whole values of the type it was opened with or changed to, never a torn one.
TEST_F(InputBufferTest, SettingsChangedWhileTheReaderRecordsNeverTearAValue)
{
    buffer.setBufferSize(1000);
    buffer.setLogging(1, path("0").c_str(), "DEC", 0);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop)
            feed(buffer, "A");
    });
    for (int i = 1; i <= 200; ++i) {
        buffer.setLogging(1, path(std::to_string(i % 7)).c_str(), i % 2 ? "HEX" : "DEC", i % 5);
        if (i % 3 == 0)
            buffer.closeLog();
    }
    stop = true;
    reader.join();
    buffer.closeLog();
    auto whole = [](const std::string& text) {
        for (size_t at = 0; at < text.size();) {
            if (text.compare(at, 4, "065 ") == 0)
                at += 4;
            else if (text.compare(at, 5, "0x41 ") == 0)
                at += 5;
            else
                return false;
            if (text.compare(at, 2, "\r\n") == 0)
                at += 2;
        }
        return true;
    };
    for (int i = 0; i < 7; ++i) {
        const std::string text = readBytes(path(std::to_string(i)));
        EXPECT_TRUE(whole(text)) << i << ": " << text.substr(0, 200);
    }
}

namespace {

class InputBufferRoadTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::initUiThread();
        useMcuDatabase(generatedMcuDatabase());
        static TempFolder configuration;
        setenv("XDG_CONFIG_HOME", configuration.path.c_str(), 1);
    }

    // Sends the command, lets the board send at least count bytes, quiets it and waits for the
    // end marker; what the buffer holds then.
    std::string receive(int command, int count)
    {
        EXPECT_EQ(buffer.sendData(static_cast<char>(command)), 1) << buffer.serialPort.errorText.getBuffer();
        EXPECT_TRUE(testsupport::waitUntil([&] { return buffer.getCount() >= count; }, 20000));
        buffer.sendData(static_cast<char>(TC_QUIET));
        buffer.sendData(rig::endMarker.c_str());
        std::string bytes;
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                bytes = held(buffer);
                return bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, rig::endMarker) == 0;
            },
            10000));
        return bytes;
    }

    void stop()
    {
        buffer.disconnect();
        buffer.closeLog();
        buffer.SAvrBoard::disconnect();
    }

    TempFolder folder;
    BoxRecorder boxes;
    InputBufferLogged buffer;
};

}  // namespace

// Without power control the test centre connects no programmer ("prog,unknown") and opens the
// board's own port for data. Each run records exactly the bytes the board sent.
TEST_F(InputBufferRoadTest, RecordsExactlyTheBytesTheBoardSentInEachFormat)
{
    rig::SimBoard board(rig::testCentreBoard(115200));
    ASSERT_TRUE(board.start()) << board.error();
    buffer.setBufferSize(102400);
    const struct {
        const char* type;
        int blockSize;
        int command;
        const char* format;
    } cases[] = {
        {"BIN", 0, TC_TEXT, nullptr},
        {"DEC", 16, TC_COUNTER, "%03d "},
        {"HEX", 10, TC_WAVE, "0x%02X "},
    };
    for (const auto& c : cases) {
        const std::string file = folder.path + "/" + c.type + ".txt";
        ASSERT_EQ(buffer.initProg("UNKNOWN", "ATmega8", "unknown", ""), 1);
        ASSERT_EQ(buffer.connectProg(), 1);
        buffer.setLogging(1, file.c_str(), c.type, c.blockSize);
        buffer.connect();
        ASSERT_EQ(buffer.connectData((board.port() + ",115200,N,8,1").c_str(), 0), 1)
            << buffer.serialPort.errorText.getBuffer();
        const std::string bytes = receive(c.command, 3000);
        stop();
        ASSERT_GE(bytes.size(), 3002u);
        EXPECT_EQ(bytes, rig::testCentreSequence(c.command, bytes.size() - 2) + rig::endMarker) << c.type;
        EXPECT_EQ(readBytes(file), c.format ? rig::recordedText(bytes, c.format, c.blockSize) : bytes) << c.type;
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// The USB programmer's command channel in front of the board: programmer found, data mode and
// supply switched, then the data connection on the same port carries the board's bytes both ways.
TEST_F(InputBufferRoadTest, DataPassesThroughTheCommandChannelInDataMode)
{
    rig::SimBoard target(rig::testCentreBoard(115200));
    ASSERT_TRUE(target.start()) << target.error();
    rig::SimBoard programmer(rig::commandChannelTo(target));
    ASSERT_TRUE(programmer.start()) << programmer.error();

    buffer.setBufferSize(102400);
    ASSERT_EQ(buffer.initProg(programmer.port().c_str(), "ATmega8", "avr910", ""), 1);
    ASSERT_EQ(buffer.connectProg(), 1) << buffer.errorText.getBuffer();
    EXPECT_EQ(buffer.channelKind, SAvrBoard::ChannelKelvoUsb);
    EXPECT_EQ(buffer.modeRS232(), 1);
    buffer.powerOnOff(1);
    buffer.connect();
    ASSERT_EQ(buffer.connectData((programmer.port() + ",115200,N,8,1").c_str(), 0), 1);
    buffer.sendData(static_cast<char>(TC_COUNTER));
    ASSERT_TRUE(testsupport::waitUntil([&] { return buffer.getCount() >= 2000; }, 20000));
    buffer.sendData(static_cast<char>(TC_QUIET));
    buffer.sendData("A");
    buffer.sendData(rig::endMarker.c_str());
    std::string bytes;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return (bytes = held(buffer)).size() > 3 && bytes.compare(bytes.size() - 2, 2, rig::endMarker) == 0; },
        10000));
    stop();
    EXPECT_EQ(bytes, rig::testCentreSequence(TC_COUNTER, bytes.size() - 3) + "A" + rig::endMarker);
}
