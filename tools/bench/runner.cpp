// Benchmark: 8 MB of a child's output collected through the runner against reading its pipe directly.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "KIV_CONSOLE/SConsolenAgent.h"
#include "platform/UiThread.h"

extern char** environ;

namespace {

constexpr long outputBytes = 8L << 20;
const char* const script = "head -c 8388608 /dev/zero | tr '\\0' x";

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The child's standard output read straight from its pipe until it ends.
long readDirectly()
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(script), nullptr};
    pid_t child = 0;
    int started = posix_spawn(&child, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    long total = 0;
    static char buffer[1 << 16];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        total += n;
    close(fds[0]);
    if (started == 0)
        waitpid(child, nullptr, 0);
    return total;
}

// The same output through the runner: the synchronous run, then everything taken at once.
long readThroughRunner()
{
    SConsolenAgent agent;
    agent.lineMode = 0;
    if (!agent.runAndWait("/bin/sh", (std::string("-c \"") + script + "\"").c_str(), ""))
        return -1;
    SString all;
    agent.getLine(all);
    return all.getLength();
}

}  // namespace

int main()
{
    platform::initUiThread();
    auto start = std::chrono::steady_clock::now();
    long direct = readDirectly();
    double directSeconds = secondsSince(start);
    start = std::chrono::steady_clock::now();
    long runner = readThroughRunner();
    double runnerSeconds = secondsSince(start);
    if (direct != outputBytes || runner != outputBytes) {
        std::printf("wrong byte counts: direct %ld, runner %ld (expected %ld)\n", direct, runner, outputBytes);
        return 1;
    }
    std::printf("direct read: %.1f ms\n", directSeconds * 1000);
    std::printf("through the runner: %.1f ms\n", runnerSeconds * 1000);
    std::printf("runner/direct time ratio: %.2f\n", runnerSeconds / directSeconds);
    return 0;
}
