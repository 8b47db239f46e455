// The real program under Xvfb: started without a main window it shows its message and ends.
// gtest first: the X11 headers define macros (None, Bool) that gtest's names would meet.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace {

// Windows may vanish while we look at them: their BadWindow errors are no failure of ours.
int ignoreBadWindow(Display*, XErrorEvent* error)
{
    if (error->error_code != BadWindow)
        ADD_FAILURE() << "X error " << static_cast<int>(error->error_code);
    return 0;
}

// The first window below root whose name is title.
Window findWindow(Display* display, Window root, const char* title)
{
    char* name = nullptr;
    if (XFetchName(display, root, &name) && name) {
        bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match)
            return root;
    }
    Window parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = findWindow(display, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}

void closeWindow(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Looks for the window again whenever the X server reports a change below the root window.
Window waitForWindow(Display* display, const char* title, std::chrono::seconds limit)
{
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask | PropertyChangeMask);
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify)
                XSelectInput(display, event.xcreatewindow.window, PropertyChangeMask);
        }
        if (Window found = findWindow(display, root, title))
            return found;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return 0;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

// The program started with its standard output and error in a pipe of ours, so that it never
// holds the test runner's pipe; on every way out of the test it is ended and reaped.
class Program {
public:
    explicit Program(const char* path)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        char* argv[] = {const_cast<char*>(path), nullptr};
        if (posix_spawn(&pid, path, &actions, nullptr, argv, environ) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        reader = std::thread([this, in = fds[0]] {
            char buffer[4096];
            ssize_t n;
            while ((n = read(in, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
                if (n > 0)
                    output.append(buffer, static_cast<size_t>(n));
            close(in);
        });
    }
    ~Program()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (reader.joinable())
            reader.join();
    }
    bool started() const { return pid > 0; }

    // The exit status, or -1 when it has not ended within the limit (it is killed then).
    int waitForExit(std::chrono::seconds limit)
    {
        int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        pollfd ended{handle, POLLIN, 0};
        int ready = poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(limit).count()));
        close(handle);
        int status = -1;
        if (ready != 1)
            kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = 0;
        return ready == 1 ? status : -1;
    }
    // All it wrote; only once it has ended.
    const std::string& outputAfterExit()
    {
        if (reader.joinable())
            reader.join();
        return output;
    }

private:
    pid_t pid = 0;
    std::thread reader;
    std::string output;
};

TEST(Pendrix, WithoutMainWindowShowsTheMessageAndEnds)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "needs a display (run under xvfb-run)";
    XSetErrorHandler(ignoreBadWindow);
    Program program(PENDRIX_EXECUTABLE);
    if (!program.started())
        XCloseDisplay(display);
    ASSERT_TRUE(program.started());

    Window box = waitForWindow(display, "FEHLER", std::chrono::seconds(20));
    if (box)
        closeWindow(display, box);
    int status = program.waitForExit(std::chrono::seconds(20));
    XCloseDisplay(display);
    EXPECT_NE(box, 0u) << "no message box titled FEHLER appeared";
    ASSERT_NE(status, -1) << "the program did not end after its message";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string& output = program.outputAfterExit();
    EXPECT_EQ(output.find("-CRITICAL"), std::string::npos) << output;
}

}  // namespace
