// The program's start: from its exec until its window shows the welcome page (the page's head
// colour is on the screen), against a bare web view window that loads the same page from disk.
// Each is started several times in turns, the first start of each is not counted; the last line
// is the program's median in seconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/XWindows.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int starts = 7;
// The welcome page's head: #203878.
constexpr unsigned long headColour = 0x203878;

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

using xwindows::closeWindow;
using xwindows::findWindow;

// Whether the viewable window shows the colour anywhere (every other pixel of every other row).
bool shows(Display* display, Window window, unsigned long colour)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage* image =
        XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool found = false;
    for (int y = 0; y < image->height && !found; y += 2)
        for (int x = 0; x < image->width && !found; x += 2)
            found = (XGetPixel(image, x, y) & 0xFFFFFF) == colour;
    XDestroyImage(image);
    return found;
}

// Seconds from the exec until the window titled title shows the head colour; -1 on failure.
double start(Display* display, const char* program, const char* argument, const char* title,
             const std::vector<std::string>& environment)
{
    std::vector<char*> argv{const_cast<char*>(program)};
    if (argument)
        argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry)
        envp.push_back(*entry);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    Clock::time_point begin = Clock::now();
    pid_t pid;
    int failed = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return -1;
    double taken = -1;
    Window window = 0;
    while (Clock::now() - begin < std::chrono::seconds(30)) {
        if (!window)
            window = findWindow(display, DefaultRootWindow(display), title);
        if (window && shows(display, window, headColour)) {
            taken = std::chrono::duration<double>(Clock::now() - begin).count();
            break;
        }
        XSync(display, False);
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 2);
    }
    if (window)
        closeWindow(display, window);
    int status = 0;
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
        if (waited == 1000)
            kill(pid, SIGKILL);
        pollfd none{-1, 0, 0};
        poll(&none, 0, 10);
    }
    return taken;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "needs a display (xvfb-run)\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    char pattern[] = "/tmp/pendrix-startup-XXXXXX";
    std::string home = mkdtemp(pattern);
    std::vector<std::string> environment{"XDG_CONFIG_HOME=" + home + "/config"};
    std::string page = std::string(PENDRIX_RESOURCES) + "/welcome.htm";

    std::vector<double> ours, peer;
    for (int round = 0; round <= starts; ++round) {
        double program = start(display, PENDRIX_EXECUTABLE, nullptr, "Telbo Pendrix", environment);
        double bare = start(display, PEER_EXECUTABLE, page.c_str(), "Startvergleich", environment);
        if (program < 0 || bare < 0) {
            std::fprintf(stderr, "start %d: no welcome page on the screen within 30 s\n", round);
            return 1;
        }
        std::printf("Start %d: Pendrix %.3f s, Web-Ansicht allein %.3f s%s\n", round, program, bare,
                    round ? "" : " (nicht gezählt)");
        if (round) {
            ours.push_back(program);
            peer.push_back(bare);
        }
    }
    std::filesystem::remove_all(home);
    std::printf("Median aus %d Starts: Pendrix %.3f s, Web-Ansicht allein %.3f s\n", starts, median(ours), median(peer));
    std::printf("%.3f\n", median(ours));
    return 0;
}
