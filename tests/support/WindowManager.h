// Runs twm, a reparenting window manager, on the tests' X display for as long as the object lives.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

extern char** environ;

namespace testsupport {

class WindowManager {
public:
    // display: the X display's name; config: the twmrc the tests use. Returns 0 when twm cannot start.
    bool start(std::string display, std::string config)
    {
        char* argv[] = {const_cast<char*>("twm"), const_cast<char*>("-display"), display.data(),
                        const_cast<char*>("-f"), config.data(), nullptr};
        // Its complaints about missing character sets are of no interest here.
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        int spawned = posix_spawnp(&pid, "twm", &files, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&files);
        if (spawned != 0)
            pid = 0;
        return spawned == 0;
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
