// The child-process runner against real children: output, exit codes, environment, the
// synchronous run inside a turning message loop, and ending children.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KIV_CONSOLE/SConsolenAgent.h"
#include "KIV_SYSTEM/SSystem.h"
#include "platform/MainContext.h"
#include "platform/UiThread.h"
#include "platform/WindowRecord.h"
#include "support/StartChild.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "timer/STimer.h"

namespace {

std::string fixture(const std::string& name)
{
    return std::string("\"") + PENDRIX_FIXTURES + "/" + name + "\"";
}

// Takes every piece of output as it arrives and notes the end of the child.
class Recorder : public SConsolenAgent {
public:
    void onOutput() override
    {
        ++outputs;
        SString line;
        while (getLine(line))
            taken.emplace_back(line.getBuffer(), line.getLength());
    }
    void onFinishedProcess() override
    {
        ++finishes;
        codeAtFinish = getExitCode();
    }
    // Taken or still held as an unfinished line.
    size_t received() const { return joined().size() + static_cast<size_t>(outputBuffer.getLength()); }
    std::string joined() const
    {
        std::string all;
        for (const std::string& piece : taken)
            all += piece;
        return all;
    }
    std::vector<std::string> taken;
    int outputs = 0;
    int finishes = 0;
    int codeAtFinish = 0;
};

class SConsolenAgentTest : public testing::Test {
protected:
    void SetUp() override { platform::initUiThread(); }
    void TearDown() override { EXPECT_EQ(timer.list.getCount(), 0); }
};

TEST_F(SConsolenAgentTest, DeliversEveryLineOfStdoutAndStderr)
{
    Recorder agent;
    ASSERT_EQ(agent.runAndWait("/bin/sh", fixture("output.sh").c_str(), ""), 1);
    std::vector<std::string> stdoutLines;
    int errorLines = 0;
    for (const std::string& line : agent.taken) {
        if (line == "fehler")
            ++errorLines;
        else
            stdoutLines.push_back(line);
    }
    // Every CR goes; the NUL byte is dropped without losing what follows it; the last line has no LF.
    EXPECT_EQ(stdoutLines, (std::vector<std::string>{"eins", "zwei", "ab", "letzte"}));
    EXPECT_EQ(errorLines, 1);
    EXPECT_EQ(agent.finishes, 1);
    EXPECT_EQ(agent.getState(), 3);
    EXPECT_EQ(agent.getExitCode(), 0);
}

// Each stream's lines arrive whole and in their order; the two streams have pipes of their own,
// so their lines mix in the order they were collected.
TEST_F(SConsolenAgentTest, LinesOfBothStreamsArriveWholeAndInTheirOrder)
{
    Recorder agent;
    ASSERT_EQ(agent.runAndWait("/bin/sh", "-c \"i=0; while [ $i -lt 300 ]; do echo o$i; echo e$i >&2; i=$((i+1)); done\"",
                               ""),
              1);
    std::vector<std::string> out, err, expectedOut, expectedErr;
    for (const std::string& line : agent.taken)
        (line[0] == 'o' ? out : err).push_back(line);
    for (int i = 0; i < 300; ++i) {
        expectedOut.push_back("o" + std::to_string(i));
        expectedErr.push_back("e" + std::to_string(i));
    }
    EXPECT_EQ(out, expectedOut);
    EXPECT_EQ(err, expectedErr);
}

// A line one stream leaves open is finished by that stream, not by the other one's next line.
TEST_F(SConsolenAgentTest, AnUnfinishedLineWaitsForItsOwnStream)
{
    Recorder agent;
    ASSERT_EQ(agent.runAndWait("/bin/sh", "-c \"printf abc; printf 'err\\n' >&2; printf 'def\\n'\"", ""), 1);
    std::vector<std::string> lines = agent.taken;
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"abcdef", "err"}));
}

TEST_F(SConsolenAgentTest, ChildWritesOnWhileNoOneTakesItsOutput)
{
    // Far more than a pipe holds. The wait runs no ticks: the child ends only when its output
    // is read as it comes.
    SConsolenAgent agent;
    agent.lineMode = 0;
    ASSERT_EQ(agent.start("seq", "1 400000", ""), 1);
    for (int waited = 0; agent.getExitCode() == SConsolenAgent::stillActive && waited < 300; ++waited)
        platform::waitForEvents(100);
    ASSERT_NE(agent.getExitCode(), SConsolenAgent::stillActive) << "the child still waits for us to read";
    EXPECT_EQ(agent.getExitCode(), 0);
    std::string expected;
    for (int i = 1; i <= 400000; ++i)
        expected += std::to_string(i) + "\n";
    SString all;
    ASSERT_EQ(agent.getLine(all), 1);
    EXPECT_TRUE(std::string(all.getBuffer(), all.getLength()) == expected);
}

TEST_F(SConsolenAgentTest, WithoutLineModeGetLineTakesEverythingAtOnce)
{
    SConsolenAgent agent;
    agent.lineMode = 0;
    agent.readStderr = 0;
    ASSERT_EQ(agent.runAndWait("/bin/sh", fixture("output.sh").c_str(), ""), 1);
    SString all;
    ASSERT_EQ(agent.getLine(all), 1);
    EXPECT_STREQ(all, "eins\r\nzw\rei\nab\nletzte");
    EXPECT_EQ(agent.getLine(all), 0);
    EXPECT_TRUE(all.isEmpty());
}

TEST_F(SConsolenAgentTest, ArgumentsReachTheProgramWithoutAShell)
{
    Recorder agent;
    // Quotes inside an argument group and vanish, as in "-U flash:w:\"a b.hex\":i".
    ASSERT_EQ(agent.runAndWait("printf", "\"%s|\" \"a;b c\" '$(id)' * w:\"x y\":i", ""), 1);
    EXPECT_EQ(agent.taken, (std::vector<std::string>{"a;b c|'$(id)'|*|w:x y:i|"}));
}

TEST_F(SConsolenAgentTest, ExitCodeIsStoredBeforeTheEndIsReported)
{
    // 259 means "still running" to callers; a child cannot end with it, the system gives 3.
    const struct {
        const char* argument;
        int code;
    } cases[] = {{"0", 0}, {"3", 3}, {"259", 3}};
    for (const auto& c : cases) {
        Recorder agent;
        ASSERT_EQ(agent.runAndWait("/bin/sh", (fixture("exit.sh") + " " + c.argument).c_str(), ""), 1);
        EXPECT_EQ(agent.finishes, 1) << c.argument;
        EXPECT_EQ(agent.codeAtFinish, c.code) << c.argument;
        EXPECT_EQ(agent.getExitCode(), c.code) << c.argument;
        EXPECT_EQ(agent.isFinished(), 1) << c.argument;
    }
}

TEST_F(SConsolenAgentTest, UnknownProgramIsNotStartedAndHidesNoEarlierCode)
{
    Recorder agent;
    EXPECT_EQ(agent.getExitCode(), -1);
    EXPECT_EQ(agent.terminate(), 1);
    EXPECT_EQ(agent.writeInput("x"), 0);
    ASSERT_EQ(agent.runAndWait("/bin/sh", (fixture("exit.sh") + " 0").c_str(), ""), 1);
    EXPECT_EQ(agent.getExitCode(), 0);

    EXPECT_EQ(agent.runAndWait("pendrix-no-such-tool", "-v", ""), 0);
    EXPECT_STREQ(agent.getLastError(), SSystem::getErrorText(ENOENT));
    EXPECT_EQ(agent.getExitCode(), -1);
    EXPECT_EQ(agent.finishes, 1);
}

int windowMessages = 0;

LRESULT countingProc(HWND, UINT, WPARAM, LPARAM)
{
    ++windowMessages;
    return 0;
}

// Answers the child once its first 1000 bytes have arrived, from a timer callback.
class Feeder : public STimerEvent {
public:
    explicit Feeder(Recorder& a) : agent(a) {}
    void onTimer(int timerId, int, int, int) override
    {
        if (agent.received() < 1000)
            return;
        runningWhenFed = agent.isFinished() == 0;
        agent.writeInput("hallo\n");
        stopTimer(timerId);
    }
    Recorder& agent;
    bool runningWhenFed = false;
};

TEST_F(SConsolenAgentTest, SynchronousRunKeepsTheMessageLoopTurning)
{
    // In line mode the 1000 bytes without a line end are held until the answer ends the line.
    const std::string xs(1000, 'x');
    const struct {
        int lineMode;
        std::vector<std::string> taken;
    } cases[] = {{0, {xs, "bekommen: hallo\n"}}, {1, {xs + "bekommen: hallo"}}};
    HWND window = platform::createWindowRecord(countingProc);
    for (const auto& c : cases) {
        windowMessages = 0;
        Recorder agent;
        agent.lineMode = c.lineMode;
        Feeder feeder(agent);
        feeder.startTimer(10, 0, 0, 0);
        ASSERT_TRUE(PostMessage(window, WM_USER, 0, 0));
        // The child waits for the feeder, which only a dispatching loop can run.
        ASSERT_EQ(agent.runAndWait("/bin/sh", (fixture("echo-input.sh") + " 1000").c_str(), ""), 1);
        EXPECT_EQ(windowMessages, 1) << c.lineMode;
        EXPECT_TRUE(feeder.runningWhenFed) << c.lineMode;
        EXPECT_EQ(agent.taken, c.taken) << c.lineMode;
        EXPECT_EQ(agent.getExitCode(), 0) << c.lineMode;
    }
    platform::destroyWindowRecord(window);
}

TEST_F(SConsolenAgentTest, QuitDuringTheSynchronousRunEndsTheChildAndStaysQueued)
{
    Recorder agent;
    PostQuitMessage(5);
    EXPECT_EQ(agent.runAndWait("cat", "", ""), 0);
    EXPECT_EQ(agent.isFinished(), 1);
    EXPECT_EQ(agent.getExitCode(), 128 + SIGKILL);
    EXPECT_EQ(agent.finishes, 1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(SConsolenAgentTest, TerminateEndsTheChildWithAFailureCode)
{
    Recorder agent;
    ASSERT_EQ(agent.start("cat", "", ""), 1);
    EXPECT_EQ(agent.getExitCode(), SConsolenAgent::stillActive);
    EXPECT_EQ(agent.terminate(), 1);
    EXPECT_EQ(agent.isFinished(), 1);
    EXPECT_EQ(agent.getExitCode(), 128 + SIGKILL);
    ASSERT_EQ(platform::pumpMessagesUntil([&] { return agent.finishes > 0; }, 5000), 1);
    EXPECT_EQ(agent.codeAtFinish, 128 + SIGKILL);
}

TEST_F(SConsolenAgentTest, DestroyingTheAgentEndsAndReapsItsChild)
{
    TempFolder folder;
    std::string pidFile = folder / "pid";
    auto agent = std::make_unique<SConsolenAgent>();
    ASSERT_EQ(agent->start("/bin/sh", (fixture("pid-then-wait.sh") + " " + pidFile).c_str(), ""), 1);
    ASSERT_EQ(platform::pumpMessagesUntil([&] { return !readBytes(pidFile).empty(); }, 5000), 1);
    pid_t pid = std::atoi(readBytes(pidFile).c_str());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, 0), 0);
    agent.reset();
    // Not even a zombie is left.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// Stands for the program in the test below: starts a child that runs for long, names it, and
// runs until it is killed.
TEST(SConsolenAgentProgram, DISABLED_StartsAChildAndRunsUntilKilled)
{
    const char* pidFile = getenv("PENDRIX_CHILD_PID");
    ASSERT_NE(pidFile, nullptr);
    platform::initUiThread();
    SConsolenAgent agent;
    ASSERT_EQ(agent.start("/bin/sh", SString("-c \"printf $$ > '") + pidFile + "'; exec sleep 600\"", ""), 1);
    platform::pumpMessagesUntil([] { return false; }, 600000);
}

TEST_F(SConsolenAgentTest, AChildEndsWhenTheProgramIsKilled)
{
    TempFolder folder;
    const std::string pidFile = folder / "pid";
    setenv("PENDRIX_CHILD_PID", pidFile.c_str(), 1);
    const pid_t program = testsupport::startChild(
        {"/proc/self/exe", "--gtest_filter=SConsolenAgentProgram.*", "--gtest_also_run_disabled_tests"},
        folder / "program.log");
    unsetenv("PENDRIX_CHILD_PID");
    ASSERT_GT(program, 0);
    const bool named = testsupport::waitUntil([&] { return !readBytes(pidFile).empty(); }, 20000);
    if (!named)
        kill(program, SIGKILL);
    ASSERT_TRUE(named) << readBytes(folder / "program.log");
    const pid_t child = std::atoi(readBytes(pidFile).c_str());
    ASSERT_GT(child, 0);
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    ASSERT_GE(ended, 0);

    // As a crash ends it: no destructor, no handler runs.
    ASSERT_EQ(kill(program, SIGKILL), 0);
    ASSERT_EQ(waitpid(program, nullptr, 0), program);
    pollfd end{ended, POLLIN, 0};
    EXPECT_EQ(poll(&end, 1, 10000), 1) << "the child runs on without its program";
    kill(child, SIGKILL);
    close(ended);
}

TEST_F(SConsolenAgentTest, EnvironmentEditsReachOnlyTheChild)
{
    const struct {
        const char* ours;
        const char* seen;
    } cases[] = {{"/alt", "x=1|/alt/neu"}, {"/alt/neu", "x=1|/alt/neu"}};
    for (const auto& c : cases) {
        unsetenv("PENDRIX_A");
        setenv("PENDRIX_B", c.ours, 1);
        Recorder agent;
        agent.setEnvironment("PENDRIX_A=x=1\r\nPENDRIX_B+=/neu");
        // Twice: the edits never pile up.
        for (int run = 0; run < 2; ++run) {
            agent.taken.clear();
            ASSERT_EQ(agent.runAndWait("/bin/sh", fixture("environment.sh").c_str(), ""), 1);
            EXPECT_EQ(agent.taken, (std::vector<std::string>{c.seen})) << c.ours;
        }
        EXPECT_EQ(getenv("PENDRIX_A"), nullptr);
        EXPECT_STREQ(getenv("PENDRIX_B"), c.ours);
        agent.setEnvironment("");
        agent.taken.clear();
        ASSERT_EQ(agent.runAndWait("/bin/sh", fixture("environment.sh").c_str(), ""), 1);
        EXPECT_EQ(agent.taken, (std::vector<std::string>{std::string("unset|") + c.ours}));
    }
    unsetenv("PENDRIX_B");
}

TEST_F(SConsolenAgentTest, EmptyDirectoryIsTheProgramDirectory)
{
    TempFolder folder;
    // The folder of the running test program, as the kernel knows it.
    char programFile[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", programFile), nullptr);
    std::string programDirectory(programFile, std::strrchr(programFile, '/'));
    const struct {
        std::string directory;
        std::string expected;
    } cases[] = {{"", programDirectory}, {folder.path, folder.path}};
    for (const auto& c : cases) {
        Recorder agent;
        ASSERT_EQ(agent.runAndWait("pwd", "-P", c.directory.c_str()), 1);
        EXPECT_EQ(agent.taken, (std::vector<std::string>{c.expected}));
    }
}

TEST_F(SConsolenAgentTest, OutputThatLooksLikeAMarkedTextStaysAsItIs)
{
    Recorder agent;
    ASSERT_EQ(agent.runAndWait("printf", "\"\\302\\263\\302\\263k\\302\\263\\302\\263Vorgabe\\nx\\n\"", ""), 1);
    EXPECT_EQ(agent.taken, (std::vector<std::string>{"\xC2\xB3\xC2\xB3k\xC2\xB3\xC2\xB3Vorgabe", "x"}));
}

TEST_F(SConsolenAgentTest, AddTextCutsAtCrLfAndCallsOnOutputOnce)
{
    Recorder agent;
    agent.addText("a\r\n\r\nb\r\n");
    EXPECT_EQ(agent.taken, (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(agent.outputs, 1);
    agent.addText("");
    EXPECT_EQ(agent.taken.size(), 3u);
    EXPECT_EQ(agent.outputs, 2);
}

}  // namespace
