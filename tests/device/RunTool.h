// Runs a tool (avr-objcopy, avrdude) as a child process and waits for its exit status.
#pragma once

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include <string>
#include <vector>

extern char** environ;

// The exit status, or -1 when the tool could not be started or did not exit normally.
inline int runTool(std::vector<std::string> args, std::string* output = nullptr, const std::string& logPath = "")
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string log = logPath.empty() ? "/dev/null" : logPath;
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (output && !logPath.empty()) {
        std::ifstream in(logPath);
        std::stringstream text;
        text << in.rdbuf();
        *output = text.str();
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
