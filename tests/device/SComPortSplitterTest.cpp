// The serial port that feeds its splitter: frames reach receivers on the reader thread while the port's reads still see every byte.
#include "device/SComPortSplitter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "StreamReceiver/ReceiverBuffered.h"
#include "platform/UiThread.h"
#include "support/PtyPeer.h"

namespace {

class Frames : public Receiver {
public:
    Frames() { setId(5, 0, -2); }
    void onData(SMem& data, int length, int, int) override
    {
        std::lock_guard<std::mutex> guard(lock);
        received.append(reinterpret_cast<const char*>(data.getBuffer()), static_cast<size_t>(length));
        received += '|';
    }
    std::string text()
    {
        std::lock_guard<std::mutex> guard(lock);
        return received;
    }
    std::mutex lock;
    std::string received;
};

}  // namespace

TEST(SComPortSplitter, FramesReachReceiversAndTheBufferKeepsEveryByte)
{
    platform::initUiThread();
    PtyPeer peer;
    Frames frames;
    ReceiverBuffered raw;
    {
        SComPortSplitter port;
        port.setUseStartByte(true);
        port.connect(&frames, 0);
        port.connect(&raw, 0);
        port.settings.fromString((peer.slavePath + ",115200,N,8,1").c_str());
        ASSERT_EQ(port.open("", nullptr), 1) << port.errorText.getBuffer();
        const std::string line = std::string("\xC5\x05\x02\x00", 4) + "hi" + std::string("\xC5\x05\x01\x00", 4) + "!";
        ASSERT_TRUE(peer.send(line));
        SMem all;
        EXPECT_EQ(port.read(all, 5000, static_cast<int>(line.size())), 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(all.getBuffer()), line.size()), line);
        // The reader thread hands each byte to the splitter before the buffer, so the frames
        // are complete once the port's read has the last byte.
        EXPECT_EQ(frames.text(), "hi|!|");
        EXPECT_EQ(raw.buffer.getCount(), static_cast<int>(line.size()));
        port.disconnectAll();
    }
}
