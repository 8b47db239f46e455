// The run list: queue order, stop on error, function entries, failed starts, cancelling, and
// build tools run synchronously with their exit code ready on return.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIV_CONSOLE/SConsolenRunlist.h"
#include "KIV_SYSTEM/SDebug.h"
#include "platform/MainContext.h"
#include "platform/UiThread.h"
#include "support/BoxRecorder.h"
#include "support/DebugMonitor.h"
#include "support/TempFolder.h"
#include "timer/STimer.h"

namespace {

SString exitScript(int code)
{
    return SString("\"") + PENDRIX_FIXTURES + "/exit.sh\" " + SString::fromInt(code);
}

class Recorder : public SConsolenRunlist {
public:
    void onEntryStarted(const SString& title, const SString&) override { started.emplace_back(title.getBuffer()); }
    void onListFinished() override { ++finished; }
    void onOutput() override
    {
        SString line;
        while (getLine(line))
            output.emplace_back(line.getBuffer());
    }
    bool waitUntilFinished() { return platform::pumpMessagesUntil([&] { return finished > 0; }, 20000) == 1; }

    std::vector<std::string> started;
    std::vector<std::string> output;
    int finished = 0;
};

std::vector<int> functionCalls;

int returnsFirst(int a1, int a2, int a3)
{
    functionCalls.insert(functionCalls.end(), {a1, a2, a3});
    return a1;
}

class SConsolenRunlistTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::initUiThread();
        functionCalls.clear();
    }
    void TearDown() override { EXPECT_EQ(timer.list.getCount(), 0); }
};

TEST_F(SConsolenRunlistTest, FailingEntryStopsTheListOnlyWithItsFlag)
{
    const struct {
        int stopFlag;
        std::vector<std::string> started;
        int code;
    } cases[] = {{1, {"eins", "zwei"}, 3}, {0, {"eins", "zwei", "drei"}, 0}};
    for (const auto& c : cases) {
        Recorder list;
        list.addEntry("eins", "/bin/sh", exitScript(0), "", 1);
        list.addEntry("zwei", "/bin/sh", exitScript(3), "", c.stopFlag);
        list.addEntry("drei", "/bin/sh", exitScript(0), "", 1);
        list.runNext();
        EXPECT_EQ(list.isRunning(), 1);
        ASSERT_TRUE(list.waitUntilFinished());
        EXPECT_EQ(list.started, c.started);
        EXPECT_EQ(list.finished, 1);
        EXPECT_EQ(list.getExitCode(), c.code);
        EXPECT_EQ(list.isRunning(), 0);
    }
}

TEST_F(SConsolenRunlistTest, FunctionEntriesRunAtOnceAndFailOnZero)
{
    Recorder list;
    list.addFunctionEntry("gut", returnsFirst, 1, 2, 3);
    list.addFunctionEntry("schlecht", returnsFirst, 0, 5, 6);
    list.addFunctionEntry("nie", returnsFirst, 1, 0, 0);
    list.runNext();
    EXPECT_EQ(list.started, (std::vector<std::string>{"gut", "schlecht"}));
    EXPECT_EQ(functionCalls, (std::vector<int>{1, 2, 3, 0, 5, 6}));
    EXPECT_EQ(list.finished, 1);
    EXPECT_EQ(list.getExitCode(), 1);
}

TEST_F(SConsolenRunlistTest, DebugChannelFollowsTheList)
{
    DebugMonitor monitor;
    // The global channel connects once per process: a connection made before cannot be watched.
    bool listening = !debug.isConnected() && monitor.listening();
    if (listening)
        debug.off = 0;
    Recorder list;
    list.addFunctionEntry("eins", returnsFirst, 1, 0, 0);
    list.addEntry("zwei", "/bin/sh", exitScript(3), "", 1);
    list.runNext();
    bool finished = list.waitUntilFinished();
    debug.off = 1;
    ASSERT_TRUE(finished);

    if (!listening)
        GTEST_SKIP() << "Port 5001 ist belegt oder der Debug-Kanal war schon verbunden.";
    ASSERT_TRUE(monitor.connectionWaiting(5000));
    const std::string lines = "Exit-Code reset\r\nStarte eins\r\nStarte zwei\r\n"
                              "SConsolenRunlist::onFinishedProcess(..) Fertig, Exit-Code: 3\r\n";
    EXPECT_EQ(monitor.receive(lines.size()), lines);
}

TEST_F(SConsolenRunlistTest, RunNextWhileAChildRunsOrWithAnEmptyQueueStartsNothing)
{
    Recorder list;
    list.addEntry("cat", "cat", "", "", 1);
    list.addEntry("danach", "/bin/sh", exitScript(0), "", 1);
    list.runNext();
    list.runNext();
    EXPECT_EQ(list.started, (std::vector<std::string>{"cat"}));
    EXPECT_EQ(list.getExitCode(), SConsolenAgent::stillActive);

    // Cancelling drops the queue and ends the child; the end is still reported as a failure.
    EXPECT_EQ(list.cancel(), 1);
    EXPECT_EQ(list.isRunning(), 0);
    ASSERT_TRUE(list.waitUntilFinished());
    EXPECT_NE(list.getExitCode(), 0);
    list.runNext();
    EXPECT_EQ(list.started.size(), 1u);
    EXPECT_EQ(list.getExitCode(), 0);
}

TEST_F(SConsolenRunlistTest, CancelOnAnIdleListCallsNoHook)
{
    Recorder list;
    list.addEntry("eins", "/bin/sh", exitScript(0), "", 1);
    list.addFunctionEntry("zwei", returnsFirst, 1, 0, 0);
    EXPECT_EQ(list.cancel(), 1);
    list.runNext();
    EXPECT_TRUE(list.started.empty());
    EXPECT_EQ(list.finished, 0);
    EXPECT_TRUE(functionCalls.empty());
}

TEST_F(SConsolenRunlistTest, ProgramThatCannotStartShowsTheBoxAndDropsTheQueue)
{
    BoxRecorder boxes;
    Recorder list;
    list.addEntry("fehlt", "pendrix-no-such-tool", "-a b", "", 1);
    list.addEntry("danach", "/bin/sh", exitScript(0), "", 1);
    list.runNext();
    std::string text = boxes.take();
    EXPECT_EQ(text.rfind("Fehler beim starten von: \n\npendrix-no-such-tool -a b\r\n Fehlernummer: 2\r\n", 0), 0u) << text;
    EXPECT_EQ(list.isRunning(), 0);
    EXPECT_EQ(list.finished, 0);
    // Not the 0 of the reset before the start.
    EXPECT_EQ(list.getExitCode(), -1);
    list.runNext();
    EXPECT_EQ(list.started, (std::vector<std::string>{"fehlt"}));
}

TEST_F(SConsolenRunlistTest, CompilerRunsSynchronouslyWithItsCodeReadyOnReturn)
{
    TempFolder folder;
    ASSERT_EQ(mkdir((folder / "mit leer").c_str(), 0700), 0);
    writeBytes(folder / "mit leer/gut.c", "int main(void) { return 0; }\n");
    writeBytes(folder / "mit leer/schlecht.c", "int main(void) { return nicht_da; }\n");
    Recorder list;

    ASSERT_EQ(list.runAndWait("avr-gcc", "-mmcu=atmega8 -c \"mit leer/gut.c\" -o gut.o", folder.path.c_str()), 1);
    EXPECT_EQ(list.getLastExitCode(), 0);
    EXPECT_TRUE(pathExists(folder / "gut.o"));

    ASSERT_EQ(list.runAndWait("avr-gcc", "-mmcu=atmega8 -c \"mit leer/schlecht.c\"", folder.path.c_str()), 1);
    EXPECT_EQ(list.getLastExitCode(), 1);
    bool reported = false;
    for (const std::string& line : list.output)
        reported = reported || (line.find("schlecht.c") != std::string::npos && line.find("error") != std::string::npos);
    EXPECT_TRUE(reported);

    EXPECT_EQ(list.runAndWait("pendrix-no-such-tool", "", folder.path.c_str()), 0);
    EXPECT_EQ(list.getLastExitCode(), -1);
    EXPECT_EQ(list.finished, 2);
}

}  // namespace
