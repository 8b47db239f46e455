// The stream splitter: framing by id and length prefix, raw listeners, raw mode, start byte, bad lengths, and the buffered receiver.
#include "StreamReceiver/SStreamSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "KIV_SYSTEM/SMem.h"
#include "StreamReceiver/ReceiverBuffered.h"

namespace {

struct Frame {
    int id, user;
    std::string data;
    bool operator==(const Frame&) const = default;
};

class Recorder : public Receiver {
public:
    Recorder(int id, int length, int type) { setId(id, length, type); }
    void onData(SMem& data, int length, int id, int user) override
    {
        std::string bytes;
        for (int i = 0; i < length; i++)
            bytes += static_cast<char>(data.getAt(i));
        frames.push_back({id, user, bytes});
    }
    std::vector<Frame> frames;
};

void feed(SStreamSplitter& splitter, const std::vector<int>& bytes)
{
    for (int b : bytes)
        splitter.onStreamData(b);
}

}  // namespace

TEST(SStreamSplitter, FramesByLengthType)
{
    struct Case {
        const char* name;
        int length, type;
        std::vector<int> bytes;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {"fixed length", 1, 0, {0x07, 0x41, 0x07, 0x42}, {"A", "B"}},
        {"16-bit prefix", 0, -2, {0x07, 0x03, 0x00, 0x61, 0x62, 0x63}, {"abc"}},
        {"32-bit prefix", 0, -4, {0x07, 0x02, 0x00, 0x00, 0x00, 0x78, 0x79}, {"xy"}},
        // A zero prefix is an empty frame; the next byte is the next frame's id.
        {"zero prefix", 0, -2, {0x07, 0x00, 0x00, 0x07, 0x01, 0x00, 0x7A}, {"", "z"}},
        {"zero 32-bit prefix", 0, -4, {0x07, 0x00, 0x00, 0x00, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x7A}, {"", "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SStreamSplitter splitter;
        Recorder r(7, c.length, c.type);
        splitter.connect(&r, 3);
        feed(splitter, c.bytes);
        ASSERT_EQ(r.frames.size(), c.frames.size());
        for (size_t i = 0; i < c.frames.size(); i++)
            EXPECT_EQ(r.frames[i], (Frame{7, 3, c.frames[i]}));
    }
}

TEST(SStreamSplitter, RawListenersSeeEveryByteAndRawModeStopsFraming)
{
    SStreamSplitter splitter;
    Recorder framed(5, 1, 0), raw(0, 1, 0);
    splitter.connect(&framed, 0);
    splitter.connect(&raw, 9);
    feed(splitter, {0x05, 0x41, 0x00, 0x42});
    EXPECT_EQ(framed.frames, (std::vector<Frame>{{5, 0, "A"}}));
    // Every byte once, plus the data of the id-0 frame.
    EXPECT_EQ(raw.frames, (std::vector<Frame>{{0, 9, "\x05"}, {0, 9, "A"}, {0, 9, std::string(1, '\0')},
                                              {0, 9, "B"}, {0, 9, "B"}}));

    EXPECT_EQ(splitter.setRawMode(1), 0);
    EXPECT_EQ(splitter.setRawMode(1), 1);
    raw.frames.clear();
    feed(splitter, {0x05, 0x43, 0x44});
    EXPECT_EQ(framed.frames.size(), 1u);
    EXPECT_EQ(raw.frames.size(), 3u);

    // A programmer's replies in raw mode leave no half frame behind: the first frame after the
    // job arrives whole.
    EXPECT_EQ(splitter.setRawMode(0), 1);
    feed(splitter, {0x05, 0x45});
    EXPECT_EQ(framed.frames.back(), (Frame{5, 0, "E"}));
    splitter.setRawMode(1);
    feed(splitter, {0x0D});
    splitter.setRawMode(0);
    feed(splitter, {0x05, 0x46});
    EXPECT_EQ(framed.frames.back(), (Frame{5, 0, "F"}));
}

TEST(SStreamSplitter, StartByteUnknownIdAndOnFrame)
{
    SStreamSplitter splitter;
    splitter.setUseStartByte(true);
    Recorder r(5, 2, 0), again(5, 2, 0);
    splitter.connect(&r, 1);
    splitter.connect(&again, 2);
    // Noise before 0xC5 is dropped; both receivers of id 5 get the frame, in order.
    feed(splitter, {0x11, 0x05, 0xC5, 0x05, 0x61, 0x62});
    EXPECT_EQ(r.frames, (std::vector<Frame>{{5, 1, "ab"}}));
    EXPECT_EQ(again.frames, (std::vector<Frame>{{5, 2, "ab"}}));

    // Id 9 has no receiver: the byte after it is dropped, the next frame starts afresh.
    feed(splitter, {0xC5, 0x09, 0x99, 0xC5, 0x05, 0x63, 0x64});
    EXPECT_NE(splitter.getErrorText().find("ID 9"), -1);
    EXPECT_EQ(r.frames.back(), (Frame{5, 1, "cd"}));

    splitter.disconnect(&again, 2);
    feed(splitter, {0xC5, 0x05, 0x65, 0x66});
    EXPECT_EQ(again.frames.size(), 2u);
    EXPECT_EQ(r.frames.size(), 3u);
}

TEST(SStreamSplitter, OnFrameCanConsumeAFrame)
{
    struct Consuming : SStreamSplitter {
        int onFrame(SMem&, int&, int& id) override { return id == 5 ? 1 : 0; }
    } splitter;
    Recorder r(5, 1, 0), raw(0, 1, 0);
    splitter.connect(&r, 0);
    splitter.connect(&raw, 0);
    feed(splitter, {0x05, 0x41});
    EXPECT_TRUE(r.frames.empty());
    EXPECT_EQ(raw.frames.size(), 2u);
}

TEST(SStreamSplitter, DisconnectRemovesEveryConnectorOfReceiverAndUser)
{
    SStreamSplitter splitter;
    Recorder r(5, 1, 0);
    splitter.connect(&r, 1);
    splitter.connect(&r, 1);
    splitter.connect(&r, 2);
    splitter.disconnect(&r, 1);
    feed(splitter, {0x05, 0x41});
    EXPECT_EQ(r.frames, (std::vector<Frame>{{5, 2, "A"}}));
}

// A damaged prefix announcing a negative or huge length drops the frame and counts it; the
// next byte is read as a new id.
TEST(SStreamSplitter, OutOfRangeLengthPrefixDropsTheFrame)
{
    SStreamSplitter splitter;
    Recorder r(7, 0, -4);
    splitter.connect(&r, 0);
    feed(splitter, {0x07, 0xFF, 0xFF, 0xFF, 0xFF});                       // -1
    feed(splitter, {0x07, 0x00, 0x00, 0x00, 0x40});                       // 1 GiB
    feed(splitter, {0x07, 0x01, 0x00, 0x00, 0x00, 0x5A});
    EXPECT_EQ(splitter.getDroppedFrames(), 2);
    EXPECT_EQ(r.frames, (std::vector<Frame>{{7, 0, "Z"}}));
}

TEST(ReceiverBuffered, RingDropsTheOldestByte)
{
    ReceiverBuffered buffered;
    buffered.setBufferSize(200);
    EXPECT_EQ(buffered.buffer.getCapacity(), 200);
    SStreamSplitter splitter;
    splitter.setRawMode(1);
    splitter.connect(&buffered, 0);
    for (int i = 0; i < 201; i++)
        splitter.onStreamData(i);
    EXPECT_EQ(buffered.buffer.getCount(), 200);
    EXPECT_EQ(buffered.buffer.getOverwriteCount(), 1);
    unsigned char first = 0;
    buffered.buffer.peek(0, &first);
    EXPECT_EQ(first, 1);
}

// The reader thread feeds while the user-interface thread connects and disconnects.
TEST(SStreamSplitter, ConnectWhileFeedingFromAnotherThread)
{
    SStreamSplitter splitter;
    splitter.setRawMode(1);
    Recorder raw(0, 1, 0);
    splitter.connect(&raw, 0);
    std::thread reader([&] {
        for (int i = 0; i < 20000; i++)
            splitter.onStreamData(i);
    });
    Recorder other(3, 1, 0);
    for (int i = 0; i < 2000; i++) {
        splitter.connect(&other, i);
        splitter.disconnect(&other, i);
    }
    reader.join();
    EXPECT_EQ(raw.frames.size(), 20000u);
}
