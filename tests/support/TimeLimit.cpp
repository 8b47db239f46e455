// Linked into every test binary: a test that runs past its time limit (a modal loop nobody ends, a wait
// that never returns) ends the run with its name, so that a hang is a failure of that test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned limitSeconds = 120;
char running[512] = "";

void overTime(int)
{
    const char text[] = "\n*** Time limit exceeded: ";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
    written = write(STDERR_FILENO, running, std::strlen(running));
    written = write(STDERR_FILENO, "\n", 1);
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

class TimeLimit : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& test) override
    {
        std::snprintf(running, sizeof running, "%s.%s (%u s)", test.test_suite_name(), test.name(), limitSeconds);
        alarm(limitSeconds);
    }
    void OnTestEnd(const testing::TestInfo&) override { alarm(0); }
};

// Installed before main runs; gtest owns the listener from here on.
const bool installed = (std::signal(SIGALRM, overTime),
                        testing::UnitTest::GetInstance()->listeners().Append(new TimeLimit), true);

}  // namespace
