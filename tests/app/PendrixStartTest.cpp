// The real program under Xvfb, with and without a window manager: it opens its main window, ends when
// the window closes, and a second start finds the place, the history and the caret of the first.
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "support/WindowManager.h"
#include "support/XWindows.h"

extern char** environ;

namespace {

// Windows may vanish while we look at them: their BadWindow errors are no failure of ours.
int ignoreBadWindow(Display*, XErrorEvent* error)
{
    if (error->error_code != BadWindow)
        ADD_FAILURE() << "X error " << static_cast<int>(error->error_code);
    return 0;
}

using xwindows::closeWindow;
using xwindows::findWindow;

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
    // arguments follow the program's path; environment is added to the test's own.
    explicit Program(const char* path, std::vector<std::string> arguments = {},
                     std::vector<std::string> environment = {})
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        std::vector<char*> argv{const_cast<char*>(path)};
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (char** entry = environ; *entry; ++entry)
            envp.push_back(*entry);
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid, path, &actions, nullptr, argv.data(), envp.data()) != 0)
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

// The window's place on the screen, and the window under the root that holds it.
struct Place {
    int x = 0, y = 0;
};

// The outer corner of a window under the root: a window manager's frame has a border, and the
// corner a program places is outside it.
Place placeOf(Display* display, Window window)
{
    Place place;
    Window root = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, window, &root, &place.x, &place.y, &width, &height, &border, &depth);
    return place;
}

Window topLevelOf(Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    for (;;) {
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return window;
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PendrixStart : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "needs a display (run under xvfb-run)";
        XSetErrorHandler(ignoreBadWindow);
        if (GetParam()) {
            ASSERT_TRUE(windowManager.start(DisplayString(display), PENDRIX_SOURCE_DIR "/tests/platform/fixtures/twmrc"))
                << "twm is needed";
        }
        char pattern[] = "/tmp/pendrix-start-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
    }
    void TearDown() override
    {
        windowManager.stop();
        if (display)
            XCloseDisplay(display);
        std::filesystem::remove_all(home);
    }

    // Started with its own configuration folder; the output once it has ended.
    std::string run(std::vector<std::string> arguments, const std::function<void(Window)>& whileOpen,
                    const char* title = "Telbo Pendrix")
    {
        Program program(PENDRIX_EXECUTABLE, std::move(arguments), {"XDG_CONFIG_HOME=" + home + "/config"});
        EXPECT_TRUE(program.started());
        Window window = waitForWindow(display, title, std::chrono::seconds(30));
        EXPECT_NE(window, 0u) << "no window titled " << title;
        if (window) {
            whileOpen(window);
            closeWindow(display, window);
        }
        int status = program.waitForExit(std::chrono::seconds(30));
        std::string output = program.outputAfterExit();
        EXPECT_NE(status, -1) << "the program did not end when its window closed";
        EXPECT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 0) << output;
        EXPECT_EQ(output.find("-CRITICAL"), std::string::npos) << output;
        return output;
    }

    Display* display = nullptr;
    std::string home;
    testsupport::WindowManager windowManager;
};

// The "winpos" the program stored: x, y, width and height of its frame.
std::string storedPlace(const std::string& config)
{
    size_t at = config.find("winpos=");
    return at == std::string::npos ? std::string() : config.substr(at + 7, config.find_first_of("\r\n", at) - at - 7);
}

// Waits, asking the X server again and again, until done() holds; false at the deadline.
bool waitFor(Display* display, const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        XSync(display, False);
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 20);
    }
    return true;
}

TEST_P(PendrixStart, TheMainWindowOpensAndItsPlaceHistoryAndCaretComeBack)
{
    std::string source = home + "/blink.c", config = home + "/config/pendrix/pendrix.cfg";
    std::ofstream(source) << "#include <avr/io.h>\n\nint main(void)\n{\n\treturn 0;\n}\n";
    auto frameAt = [&](Window window) {
        Place frame = placeOf(display, topLevelOf(display, window));
        return std::to_string(frame.x) + "," + std::to_string(frame.y) + ",";
    };

    // First start: the file from the command line with its caret; the program stores where its
    // frame is.
    std::string place;
    run({source + "=0;0;4;3;0;4;3;;"}, [&](Window window) {
        EXPECT_TRUE(waitFor(display, [&] {
            place = storedPlace(readAll(config));
            return !place.empty() && place.rfind(frameAt(window), 0) == 0;
        })) << place << " against " << frameAt(window);
    }, ("blink.c - Telbo Pendrix [" + source + "]").c_str());
    std::string stored = readAll(config);
    EXPECT_NE(stored.find("[openHistory]\r\nmaxEntries=10\r\n" + source + "=0;0;4;3;0;4;3;"), std::string::npos)
        << stored;
    EXPECT_NE(stored.find("winpostype=std"), std::string::npos) << stored;

    // Second start, without a file: the welcome page, where the window was.
    run({}, [&](Window window) {
        EXPECT_TRUE(waitFor(display, [&] { return place.rfind(frameAt(window), 0) == 0; }))
            << place << " against " << frameAt(window);
    });
}

INSTANTIATE_TEST_SUITE_P(WindowManager, PendrixStart, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "twm" : "none"; });

}  // namespace
