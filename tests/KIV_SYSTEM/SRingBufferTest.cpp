// Tests of the byte ring: order, wrap-around, dropping when full, numbered peeks, and two-thread hand-overs.
#include "KIV_SYSTEM/SRingBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

std::vector<int> readAll(SRingBuffer& ring, int count)
{
    std::vector<unsigned char> bytes(count);
    if (!ring.read(bytes.data(), count))
        return {};
    return std::vector<int>(bytes.begin(), bytes.end());
}

}

TEST(SRingBufferTest, FullRingDropsTheOldestByteAndCountsIt)
{
    SRingBuffer ring;
    EXPECT_EQ(ring.getCapacity(), 100);
    EXPECT_EQ(ring.getCount(), 0);
    ring.setSize(4);
    for (char c = 1; c <= 4; c++)
        EXPECT_EQ(ring.put(c), 0);
    EXPECT_EQ(ring.getCount(), 4);
    EXPECT_EQ(ring.put(5), 1);
    EXPECT_EQ(ring.getOverwriteCount(), 1);
    EXPECT_EQ(ring.getCount(), 4);
    EXPECT_EQ(readAll(ring, 4), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(ring.getCount(), 0);
    EXPECT_EQ(ring.getOverwriteCount(), 1) << "reading keeps the loss count";

    ring.clear();
    EXPECT_EQ(ring.getOverwriteCount(), 0);
}

TEST(SRingBufferTest, WrapsAroundAndReadsAllOrNothing)
{
    SRingBuffer ring;
    ring.setSize(10);
    for (int i = 0; i < 8; i++)
        ring.put(static_cast<char>(i));
    ASSERT_EQ(readAll(ring, 6).size(), 6u);
    for (int i = 8; i < 12; i++)
        ring.put(static_cast<char>(i));
    EXPECT_EQ(ring.getCount(), 6);

    unsigned char byte = 0;
    EXPECT_EQ(ring.peek(0, &byte), 1);
    EXPECT_EQ(byte, 6);
    EXPECT_EQ(ring.peek(5, &byte), 1);
    EXPECT_EQ(byte, 11) << "peek past the end of the block wraps";
    EXPECT_EQ(ring.peek(6, &byte), 0);
    EXPECT_EQ(ring.peek(10, &byte), 0);
    EXPECT_EQ(ring.peek(-1, &byte), 0);

    unsigned char out[8] = {};
    EXPECT_EQ(ring.read(out, 7), 0);
    EXPECT_EQ(ring.read(out, 0), 0);
    EXPECT_EQ(ring.getCount(), 6) << "a failed read takes nothing";
    EXPECT_EQ(readAll(ring, 6), (std::vector<int>{6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(ring.peek(0, &byte), 0);
}

TEST(SRingBufferTest, ResizingEmptiesTheRing)
{
    SRingBuffer ring;
    ring.setSize(3);
    for (int i = 0; i < 5; i++)
        ring.put('x');
    EXPECT_EQ(ring.setSize(400), 1);
    EXPECT_EQ(ring.getCapacity(), 400);
    EXPECT_EQ(ring.getCount(), 0);
    EXPECT_EQ(ring.getOverwriteCount(), 0);

    ring.setSize(0);
    EXPECT_EQ(ring.put('x'), 0);
    EXPECT_EQ(ring.getCount(), 0) << "a ring without room stores nothing";
}

// A block goes in as its bytes would one by one: the same bytes held in the same order, the same
// losses counted, and the next bytes put after them alike; blocks longer than the ring too.
TEST(SRingBufferTest, ABlockGoesInAsItsSingleBytesWould)
{
    const struct {
        int before, taken, block;
    } cases[] = {{0, 0, 3}, {5, 0, 3}, {8, 3, 4}, {10, 0, 1}, {3, 1, 10}, {7, 2, 25}, {4, 0, 0}};
    for (const auto& c : cases) {
        SRingBuffer blocks, singles;
        blocks.setSize(10);
        singles.setSize(10);
        std::vector<unsigned char> bytes;
        for (int i = 0; i < c.before + c.block + 4; i++)
            bytes.push_back(static_cast<unsigned char>(i * 7 + 1));
        for (int i = 0; i < c.before; i++) {
            blocks.put(static_cast<char>(bytes[i]));
            singles.put(static_cast<char>(bytes[i]));
        }
        readAll(blocks, c.taken);
        readAll(singles, c.taken);
        int dropped = 0;
        for (int i = c.before; i < c.before + c.block; i++)
            dropped += singles.put(static_cast<char>(bytes[i]));
        EXPECT_EQ(blocks.put(bytes.data() + c.before, c.block), dropped) << c.before << "+" << c.block;
        EXPECT_EQ(blocks.getOverwriteCount(), singles.getOverwriteCount()) << c.before << "+" << c.block;
        for (int i = c.before + c.block; i < int(bytes.size()); i++) {
            blocks.put(static_cast<char>(bytes[i]));
            singles.put(static_cast<char>(bytes[i]));
        }
        EXPECT_EQ(blocks.getCount(), singles.getCount());
        const int held = singles.getCount();
        EXPECT_EQ(readAll(blocks, held), readAll(singles, held)) << c.before << "+" << c.block;
    }
}

// A reader thread fills the ring while this thread drains it, as the serial port's receiver
// does; the writer waits for room so that every byte must arrive once and in order.
TEST(SRingBufferTest, HandsBytesOverBetweenThreadsInOrder)
{
    constexpr int Total = 200000;
    SRingBuffer ring;
    ring.setSize(64);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);

    std::thread writer([&] {
        for (int i = 0; i < Total; i++) {
            while (ring.getCount() == ring.getCapacity() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            ring.put(static_cast<char>(i * 7));
        }
    });

    int received = 0;
    int mismatches = 0;
    while (received < Total && std::chrono::steady_clock::now() < deadline) {
        unsigned char byte;
        int waiting = ring.getCount();
        if (waiting == 0) {
            std::this_thread::yield();
            continue;
        }
        unsigned char peeked;
        ASSERT_EQ(ring.peek(0, &peeked), 1);
        ASSERT_EQ(ring.read(&byte, 1), 1);
        if (byte != static_cast<unsigned char>(received * 7) || peeked != byte)
            mismatches++;
        received++;
    }
    writer.join();
    EXPECT_EQ(received, Total);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(ring.getOverwriteCount(), 0);
}

// Numbered peeks while a writer keeps overflowing the ring, as the test centre's views read the
// receive buffer: a byte found under a number is always the byte put under that number, and
// the numbers held are the newest ones.
TEST(SRingBufferTest, NumberedPeeksStayTrueWhileTheFullRingDrops)
{
    constexpr int Total = 300000;
    SRingBuffer ring;
    ring.setSize(50);
    std::atomic<int> written{0};
    std::thread writer([&] {
        for (int i = 0; i < Total; i++) {
            ring.put(static_cast<char>(i * 7));
            written = i + 1;
        }
    });
    int wrong = 0, found = 0;
    for (long long number = 0; written.load() < Total;) {
        number = std::max(number, ring.getOverwriteCount());
        unsigned char byte = 0;
        // Not yet put, or dropped since the line above: the next round decides again.
        if (!ring.peekNumbered(number, &byte))
            continue;
        found++;
        if (byte != static_cast<unsigned char>(number * 7))
            wrong++;
        number++;
    }
    writer.join();
    EXPECT_GT(found, 0);
    EXPECT_EQ(wrong, 0);

    unsigned char byte = 0xAA;
    EXPECT_EQ(ring.getOverwriteCount(), Total - 50);
    EXPECT_EQ(ring.peekNumbered(Total - 51, &byte), 0) << "dropped";
    EXPECT_EQ(ring.peekNumbered(Total, &byte), 0) << "not yet put";
    EXPECT_EQ(byte, 0xAA);
    EXPECT_EQ(ring.peekNumbered(Total - 50, &byte), 1);
    EXPECT_EQ(byte, static_cast<unsigned char>((Total - 50) * 7));
}
