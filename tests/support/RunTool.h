// Runs a tool (avr-objcopy, avrdude) as a child process and waits for its exit status.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/StartChild.h"

// The exit status, or -1 when the tool could not be started, did not exit normally or was
// still running after timeoutMs (it is killed then: a dead board must not hang the suite).
inline int runTool(std::vector<std::string> args, std::string* output = nullptr, const std::string& logPath = "",
                   int timeoutMs = 60000)
{
    pid_t pid = testsupport::startChild(std::move(args), logPath.empty() ? "/dev/null" : logPath);
    if (pid < 0)
        return -1;
    int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    pollfd ended{pidFd, POLLIN, 0};
    bool timedOut = pidFd >= 0 && poll(&ended, 1, timeoutMs) == 0;
    if (timedOut)
        kill(pid, SIGKILL);
    if (pidFd >= 0)
        close(pidFd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (output && !logPath.empty()) {
        std::ifstream in(logPath);
        std::stringstream text;
        text << in.rdbuf();
        *output = text.str() + (timedOut ? "\n(killed after the time-out)" : "");
    }
    if (timedOut)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
