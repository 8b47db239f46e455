// The real program under Xvfb: started without a main window it shows its message and ends.
// gtest first: the X11 headers define macros (None, Bool) that gtest's names would meet.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>

extern char** environ;

namespace {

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

// The child's exit status, or -1 when it has not ended within the limit.
int waitForExit(pid_t child, std::chrono::seconds limit)
{
    int handle = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    pollfd ended{handle, POLLIN, 0};
    int ready = poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(limit).count()));
    close(handle);
    int status = 0;
    if (ready == 1 && waitpid(child, &status, 0) == child)
        return status;
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

TEST(Pendrix, WithoutMainWindowShowsTheMessageAndEnds)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "needs a display (run under xvfb-run)";
    // Other suites share the display: a window may vanish while the tree is walked. Xlib's
    // default handler would end this test and leave the program running.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    char program[] = PENDRIX_EXECUTABLE;
    char* argv[] = {program, nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program, nullptr, nullptr, argv, environ), 0);

    Window box = waitForWindow(display, "FEHLER", std::chrono::seconds(20));
    if (box)
        closeWindow(display, box);
    int status = waitForExit(child, std::chrono::seconds(20));
    XCloseDisplay(display);
    EXPECT_NE(box, 0u) << "no message box titled FEHLER appeared";
    ASSERT_NE(status, -1) << "the program did not end after its message";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
