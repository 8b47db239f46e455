// Shared steps of the benchmarks: a fresh program folder with its resources, timing, tools run by hand.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/SResources.h"
#include "html/SHtmlWindow2.h"
#include "html/SIEControl.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"

extern char** environ;

namespace road {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The user-interface thread and the resources of a fresh program folder, and of the folder
// resources besides; the program folder.
inline std::string setUpResources(const char* resources)
{
    platform::initUiThread();
    char pattern[] = "/tmp/pendrix-bench-XXXXXX";
    std::string folder = mkdtemp(pattern);
    resourceArchiveMarker[10] = '0';
    globalResources.setProgramDirectory(folder.c_str());
    globalResources.init();
    globalResources.addResourcePath(resources);
    globalResources.resourceIni.open((folder + "/KIV-Resourcen/resource.ini").c_str(), 0, 1);
    return folder;
}

// As setUpResources, with the program's pages from the folder pages; boxes go to standard error.
inline std::string setUpWithPages(const char* pages)
{
    std::string folder = setUpResources(pages);
    setMessageBoxPresenter([](const MessageBoxRequest& request) {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
        return IDOK;
    });
    return folder;
}

// The answer of a script run in the page, as text: every script sent or posted before it has run,
// and asking for a layout value lays the page out.
inline SString pageScript(SIEControl& page, const SString& code)
{
    SHtmlWindow2 window(page.getDocument()->getParentWindow());
    SVariant result;
    window.execScript(code, "javascript", result);
    return result.toString();
}

// A tool as a user starts it, its output into a log file; its exit status.
inline int byHand(const std::vector<std::string>& args, const std::string& log)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace road
