// Runs twm, a reparenting window manager, on the tests' X display for as long as the object lives.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "support/StartChild.h"

namespace testsupport {

class WindowManager {
public:
    // display: the X display's name; config: the twmrc the tests use. Returns 0 when twm cannot start.
    bool start(const std::string& display, const std::string& config)
    {
        // Its complaints about missing character sets are of no interest here.
        pid = startChild({"twm", "-display", display, "-f", config});
        if (pid < 0)
            pid = 0;
        return pid > 0;
    }
    // A held window manager handles nothing, as one that is busy: the windows it should frame wait.
    void hold(bool held)
    {
        if (pid > 0)
            kill(pid, held ? SIGSTOP : SIGCONT);
    }
    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = 0;
        }
    }
    ~WindowManager() { stop(); }

private:
    pid_t pid = 0;
};

}  // namespace testsupport
