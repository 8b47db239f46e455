// Window-less timers: delivery only through message dispatch, one-shot and repeating timers,
// stopping from inside a callback, and receivers that go away.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/MainContext.h"
#include "platform/UiThread.h"
#include "support/BoxRecorder.h"
#include "timer/STimer.h"
#include "timer/STimerEvent.h"

namespace {

struct Tick {
    int timerId;
    int value1;
    int value2;
};

class Recorder : public STimerEvent {
public:
    void onTimer(int timerId, int, int value1, int value2) override
    {
        ticks.push_back(Tick{timerId, value1, value2});
        if (stopAfter > 0 && static_cast<int>(ticks.size()) == stopAfter)
            stopTimer(timerId);
    }
    std::vector<Tick> ticks;
    int stopAfter = 0;
};

// Pumps until the recorder has at least n ticks; false when the deadline passes first.
bool pumpUntilTicks(const Recorder& recorder, size_t n, int timeoutMs = 5000)
{
    return platform::pumpMessagesUntil([&] { return recorder.ticks.size() >= n; }, timeoutMs) == 1;
}

class STimerTest : public testing::Test {
protected:
    void SetUp() override { platform::initUiThread(); }
    void TearDown() override { EXPECT_EQ(timer.list.getCount(), 0); }
};

TEST_F(STimerTest, FiresOnlyWhileMessagesAreDispatched)
{
    Recorder recorder;
    int id = recorder.startTimer(1, 0, 0, 0);
    ASSERT_NE(id, 0);
    // The GLib loop turns, but nobody retrieves messages: no callback.
    for (int i = 0; i < 5; ++i)
        platform::waitForEvents(10);
    EXPECT_TRUE(recorder.ticks.empty());
    ASSERT_TRUE(pumpUntilTicks(recorder, 3));
    recorder.stopTimer(id);
}

TEST_F(STimerTest, OneShotCallsBackOnceWithItsValuesInOrder)
{
    Recorder recorder;
    Recorder clock;
    int id = recorder.startTimer(5, 11, 22, 1);
    ASSERT_NE(id, 0);
    clock.startTimer(5, 0, 0, 0);
    ASSERT_TRUE(pumpUntilTicks(recorder, 1));
    ASSERT_TRUE(pumpUntilTicks(clock, clock.ticks.size() + 5));
    ASSERT_EQ(recorder.ticks.size(), 1u);
    EXPECT_EQ(recorder.ticks[0].timerId, id);
    EXPECT_EQ(recorder.ticks[0].value1, 11);
    EXPECT_EQ(recorder.ticks[0].value2, 22);
    EXPECT_LT(timer.list.find(id), 0);
    recorder.stopTimer(id);
    recorder.stopTimer(0);
    EXPECT_EQ(timer.list.getCount(), 1);
}

TEST_F(STimerTest, RepeatingTimerStoppedInsideItsCallbackStops)
{
    Recorder recorder;
    recorder.stopAfter = 3;
    Recorder clock;
    recorder.startTimer(1, 0, 0, 0);
    clock.startTimer(5, 0, 0, 0);
    ASSERT_TRUE(pumpUntilTicks(recorder, 3));
    ASSERT_TRUE(pumpUntilTicks(clock, clock.ticks.size() + 5));
    EXPECT_EQ(recorder.ticks.size(), 3u);
}

TEST_F(STimerTest, DestroyedReceiverLosesOnlyItsOwnTimers)
{
    auto doomed = std::make_unique<Recorder>();
    Recorder survivor;
    doomed->startTimer(1, 0, 0, 0);
    doomed->startTimer(2, 0, 0, 0);
    int kept = survivor.startTimer(1, 7, 8, 0);
    ASSERT_TRUE(pumpUntilTicks(*doomed, 2));
    doomed.reset();
    ASSERT_EQ(timer.list.getCount(), 1);
    EXPECT_EQ(timer.list.getKeyAt(0), kept);
    size_t before = survivor.ticks.size();
    ASSERT_TRUE(pumpUntilTicks(survivor, before + 3));
    EXPECT_EQ(survivor.ticks.back().value1, 7);
    survivor.stopAllTimers();
}

TEST_F(STimerTest, OneShotCallbackMayStartTheNextOne)
{
    // The record is gone before the callback runs, so the new timer's record survives it.
    struct Chain : STimerEvent {
        void onTimer(int, int, int value1, int) override
        {
            seen.push_back(value1);
            if (value1 < 3)
                startTimer(1, value1 + 1, 0, 1);
        }
        std::vector<int> seen;
    };
    Chain chain;
    chain.startTimer(1, 1, 0, 1);
    ASSERT_EQ(platform::pumpMessagesUntil([&] { return chain.seen.size() == 3; }, 5000), 1);
    EXPECT_EQ(chain.seen, (std::vector<int>{1, 2, 3}));
}

TEST(STimerList, BadIndexIsSilentAndGivesDefaults)
{
    BoxRecorder boxes;
    STimerList list;
    STimerListEntry entry;
    entry.timerId = 5;
    entry.value1 = 1;
    list.set(5, entry);
    list.removeAt(3);
    list.removeAt(-1);
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_EQ(list.getValueAt(9).receiver, nullptr);
    EXPECT_EQ(list.getKeyAt(9), 0);
    EXPECT_EQ(list.get(77).timerId, 0);
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
