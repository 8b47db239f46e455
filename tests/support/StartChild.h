// Starts a helper program of the tests (a simulated board, a peer, a tool, the window manager) from an
// argument vector, never through a shell.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// Starts args[0] (looked up on PATH when it holds no "/") with its standard output in outPath and its
// standard error in errPath, or in the output's file when errPath is empty; files are made or emptied.
// The child's pid, or -1 with posix_spawn's error number in *error.
inline pid_t startChild(std::vector<std::string> args, const std::string& outPath = "/dev/null",
                        const std::string& errPath = "", int* error = nullptr)
{
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errPath.empty())
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error)
        *error = failed;
    return failed ? -1 : pid;
}

}  // namespace testsupport
