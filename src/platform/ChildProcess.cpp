// Child processes from an argument vector (never a shell) with pipes, ended with the program.
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

extern char** environ;

namespace platform {

namespace {

void closeFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

std::vector<char*> pointersTo(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Its dispatch alone is the point: it ends the blocking iteration of a waiting loop.
gboolean childExited(gint, GIOCondition, gpointer)
{
    return G_SOURCE_REMOVE;
}

bool isExecutableFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Pipes this large let a tool write on while the user-interface thread is busy elsewhere.
constexpr int pipeBytes = 1 << 20;
// What one look at a readable pipe takes at most, so that a child that never stops writing
// cannot hold the main context.
constexpr size_t readPieceBytes = 64 * 1024;
constexpr size_t readTurnBytes = 1 << 20;

// What the child of spawn needs, made before vfork.
struct ChildStart {
    const char* program = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    const char* directory = nullptr;
    int streams[3] = {-1, -1, -1};
    pid_t parent = 0;
    // Written: the errno value of the step that failed.
    int report = -1;
};

// The kernel's sigaction, as rt_sigaction takes it.
struct KernelSigaction {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
};

// The child tells why it could not become the program, and ends.
[[noreturn]] void failStart(int report, int error)
{
    syscall(SYS_write, report, &error, sizeof error);
    syscall(SYS_exit_group, 127);
    __builtin_unreachable();
}

// The child between vfork and exec, on the parent's memory while the parent's thread waits.
// System calls only: another thread of the parent may hold a lock (the allocator's, a
// sanitizer's) that nothing here may wait for, and no memory the parent reads may change (errno
// does, which the parent reads only when vfork failed).
[[noreturn]] void becomeProgram(const ChildStart& start)
{
    // Ended when the thread that started it ends, and so with the program however it ends (a
    // crash, SIGKILL): no tool runs on as an orphan that holds its port.
    if (syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0)
        failStart(start.report, errno);
    // The program ended before the signal was set.
    if (syscall(SYS_getppid) != start.parent)
        failStart(start.report, ESRCH);
    // A group of its own, so that ending it also ends what it started.
    syscall(SYS_setpgid, 0, 0);
    for (int stream = 0; stream < 3; ++stream) {
        const int fd = start.streams[stream];
        if (fd == stream)
            syscall(SYS_fcntl, fd, F_SETFD, 0);
        else if (fd >= 0 && syscall(SYS_dup3, fd, stream, 0) < 0)
            failStart(start.report, errno);
    }
    if (start.directory && syscall(SYS_chdir, start.directory) != 0)
        failStart(start.report, errno);
    // Nothing of ours beyond the standard streams reaches the program.
    syscall(SYS_close_range, 3, ~0U, CLOSE_RANGE_CLOEXEC);
    // Handlers are ours, not the program's; an ignored SIGPIPE would hide a closed pipe from it.
    const KernelSigaction standard = {SIG_DFL, 0, nullptr, 0};
    for (int signal = 1; signal < 65; ++signal) {
        KernelSigaction current = {};
        if (syscall(SYS_rt_sigaction, signal, nullptr, &current, sizeof current.mask) == 0 &&
            (current.handler != SIG_DFL && (current.handler != SIG_IGN || signal == SIGPIPE)))
            syscall(SYS_rt_sigaction, signal, &standard, nullptr, sizeof standard.mask);
    }
    const unsigned long none = 0;
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);
    syscall(SYS_execve, start.program, start.argv, start.envp);
    failStart(start.report, errno);
}

}  // namespace

std::string ChildProcess::findProgram(const std::string& name)
{
    if (name.empty())
        return std::string();
    if (name.find('/') != std::string::npos)
        return name;
    // Empty and relative entries would mean the current folder: they are skipped.
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder[0] != '/')
            continue;
        std::string candidate = folder + "/" + name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::string();
}

ChildProcess::~ChildProcess()
{
    kill();
    stopExitWatch();
    stopCollecting();
    for (int stream = 0; stream < 3; ++stream) {
        closeFd(ours[stream]);
        closeFd(theirs[stream]);
    }
}

int ChildProcess::openPipe(ChildStream stream)
{
    int s = static_cast<int>(stream);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    // Input: the child reads fds[0]; output and error: the child writes fds[1].
    bool input = stream == ChildStream::Input;
    closeFd(ours[s]);
    closeFd(theirs[s]);
    ours[s] = input ? fds[1] : fds[0];
    theirs[s] = input ? fds[0] : fds[1];
    // Our reads never wait for the child; writes to its input may.
    if (!input) {
        fcntl(ours[s], F_SETFL, fcntl(ours[s], F_GETFL) | O_NONBLOCK);
        // Larger than the default where the system allows it; the default is kept otherwise.
        fcntl(ours[s], F_SETPIPE_SZ, pipeBytes);
    }
    return 0;
}

int ChildProcess::spawn(const std::vector<std::string>& argv, const std::string& directory,
                        const std::vector<std::string>* environment)
{
    std::string program = argv.empty() ? std::string() : findProgram(argv[0]);
    if (program.empty())
        return ENOENT;
    // Everything the child needs is made here: between vfork and exec it may not allocate.
    ChildStart start;
    start.program = program.c_str();
    std::vector<char*> args = pointersTo(argv);
    std::vector<char*> envp;
    if (environment)
        envp = pointersTo(*environment);
    start.argv = args.data();
    start.envp = environment ? envp.data() : environ;
    start.directory = directory.empty() ? nullptr : directory.c_str();
    for (int stream = 0; stream < 3; ++stream)
        start.streams[stream] = theirs[stream];
    start.parent = getpid();
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        const int failure = errno;
        closeChildEnds();
        for (int stream = 0; stream < 3; ++stream)
            closeFd(ours[stream]);
        return failure;
    }
    start.report = report[1];

    // No handler of ours may run in the child before exec: the child starts with every signal
    // blocked and unblocks them once the handlers are reset.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    // vfork, not fork: copying the address space of a program with a web view costs tens of
    // milliseconds a tool, and the child only sets itself up and execs.
    pid_t child = vfork();
    if (child == 0)
        becomeProgram(start);
    const int forkFailure = child < 0 ? errno : 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    close(report[1]);
    // Our copies of the child's ends must go, or its output pipes never report their end.
    closeChildEnds();
    int result = forkFailure;
    if (child > 0) {
        // The child writes why exec failed; the pipe closes without a word when exec succeeded.
        int failure = 0;
        ssize_t n;
        while ((n = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {}
        if (n == static_cast<ssize_t>(sizeof failure)) {
            result = failure;
            while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
        }
    }
    close(report[0]);
    if (result != 0) {
        for (int stream = 0; stream < 3; ++stream)
            closeFd(ours[stream]);
        return result;
    }
    pid = child;
    ended = false;
    exitCode = 0;
    watchExit();
    return 0;
}

void ChildProcess::collectOutput()
{
    for (ChildStream stream : {ChildStream::Output, ChildStream::Error}) {
        int s = static_cast<int>(stream);
        if (ours[s] < 0 || inbox[s].watch)
            continue;
        inbox[s].watch = g_unix_fd_source_new(ours[s], static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
        collectors[s] = {this, s};
        g_source_set_callback(inbox[s].watch,
                              G_SOURCE_FUNC(+[](gint fd, GIOCondition, gpointer given) -> gboolean {
                                  const Collector& to = *static_cast<Collector*>(given);
                                  Inbox& box = to.child->inbox[to.stream];
                                  const size_t before = box.bytes.size() - box.taken;
                                  const int open = collect(fd, box);
                                  // What came is noted in the order it came, across both pipes.
                                  const size_t now = box.bytes.size() - box.taken;
                                  if (now > before)
                                      to.child->collected.emplace_back(to.stream, now - before);
                                  if (open)
                                      return G_SOURCE_CONTINUE;
                                  // The child closed the pipe: what is left is all in the inbox.
                                  g_source_unref(box.watch);
                                  box.watch = nullptr;
                                  return G_SOURCE_REMOVE;
                              }),
                              &collectors[s], nullptr);
        g_source_attach(inbox[s].watch, g_main_context_default());
    }
}

// Appends what the pipe holds to the inbox; 0 once the pipe has ended or failed.
int ChildProcess::collect(int fd, Inbox& box)
{
    if (box.taken == box.bytes.size()) {
        box.bytes.clear();
        box.taken = 0;
    }
    for (size_t turn = 0; turn < readTurnBytes;) {
        size_t used = box.bytes.size();
        box.bytes.resize(used + readPieceBytes);
        ssize_t n = ::read(fd, box.bytes.data() + used, readPieceBytes);
        box.bytes.resize(used + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        if (n > 0) {
            turn += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 1 : 0;
    }
    return 1;
}

void ChildProcess::stopCollecting()
{
    for (Inbox& box : inbox) {
        if (box.watch) {
            g_source_destroy(box.watch);
            g_source_unref(box.watch);
            box.watch = nullptr;
        }
    }
}

void ChildProcess::watchExit()
{
    // Without pidfds (old kernels) waits notice the end at their next look.
    exitFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (exitFd < 0)
        return;
    exitWatch = g_unix_fd_source_new(exitFd, G_IO_IN);
    g_source_set_callback(exitWatch, G_SOURCE_FUNC(childExited), nullptr, nullptr);
    g_source_attach(exitWatch, g_main_context_default());
}

void ChildProcess::stopExitWatch()
{
    if (exitWatch) {
        g_source_destroy(exitWatch);
        g_source_unref(exitWatch);
        exitWatch = nullptr;
    }
    closeFd(exitFd);
}

void ChildProcess::closeChildEnds()
{
    for (int stream = 0; stream < 3; ++stream)
        closeFd(theirs[stream]);
}

bool ChildProcess::poll()
{
    if (pid <= 0 || ended)
        return ended;
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
        ended = true;
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        stopExitWatch();
    }
    return ended;
}

bool ChildProcess::waitForExit(int timeoutMs)
{
    if (poll() || pid <= 0)
        return ended;
    if (exitFd >= 0) {
        pollfd exit{exitFd, POLLIN, 0};
        // A signal may cut the wait short: it goes on for the time that is left.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (::poll(&exit, 1, timeoutMs) < 0 && errno == EINTR) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            timeoutMs = static_cast<int>(std::max<long long>(0, left.count()));
        }
    }
    return poll();
}

void ChildProcess::release()
{
    stopExitWatch();
    if (pid > 0 && !ended) {
        // The program may run for long: one waiting thread reaps it whenever it ends.
        std::thread([child = pid] {
            while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    pid = 0;
}

int ChildProcess::pending(ChildStream stream) const
{
    int fd = ours[static_cast<int>(stream)];
    if (fd < 0 || stream == ChildStream::Input) {
        errno = EBADF;
        return -1;
    }
    const Inbox& box = inbox[static_cast<int>(stream)];
    int count = 0;
    if (ioctl(fd, FIONREAD, &count) != 0)
        return -1;
    size_t total = box.bytes.size() - box.taken + static_cast<size_t>(count);
    return static_cast<int>(std::min<size_t>(total, INT_MAX));
}

int ChildProcess::nextCollected(ChildStream& stream) const
{
    if (collected.empty())
        return 0;
    stream = static_cast<ChildStream>(collected.front().first);
    return static_cast<int>(std::min<size_t>(collected.front().second, INT_MAX));
}

void ChildProcess::takeCollected(int stream, size_t count)
{
    for (auto entry = collected.begin(); entry != collected.end() && count > 0;) {
        if (entry->first != stream) {
            ++entry;
            continue;
        }
        const size_t n = std::min(count, entry->second);
        entry->second -= n;
        count -= n;
        entry = entry->second == 0 ? collected.erase(entry) : entry + 1;
    }
}

int ChildProcess::read(ChildStream stream, char* buffer, int size)
{
    int fd = ours[static_cast<int>(stream)];
    if (fd < 0 || stream == ChildStream::Input) {
        errno = EBADF;
        return -1;
    }
    // Collected bytes come first: they were written before what the pipe holds now.
    Inbox& box = inbox[static_cast<int>(stream)];
    if (box.taken < box.bytes.size()) {
        size_t n = std::min(box.bytes.size() - box.taken, static_cast<size_t>(std::max(size, 0)));
        std::memcpy(buffer, box.bytes.data() + box.taken, n);
        box.taken += n;
        takeCollected(static_cast<int>(stream), n);
        if (box.taken == box.bytes.size()) {
            box.bytes.clear();
            box.taken = 0;
        } else if (box.taken >= readTurnBytes && box.taken * 2 >= box.bytes.size()) {
            box.bytes.erase(0, box.taken);
            box.taken = 0;
        }
        return static_cast<int>(n);
    }
    for (;;) {
        ssize_t n = ::read(fd, buffer, static_cast<size_t>(size));
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

bool ChildProcess::write(const char* bytes, int count)
{
    int fd = ours[static_cast<int>(ChildStream::Input)];
    if (fd < 0)
        return false;
    // A child that closed its input must not kill us with SIGPIPE: block it for this thread
    // and take a signal that the failed write left pending.
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool written = true;
    while (count > 0) {
        ssize_t n = ::write(fd, bytes, static_cast<size_t>(count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            written = false;
            if (errno == EPIPE) {
                timespec none = {0, 0};
                int saved = errno;
                sigtimedwait(&pipeSignal, nullptr, &none);
                errno = saved;
            }
            break;
        }
        bytes += n;
        count -= static_cast<int>(n);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

bool ChildProcess::kill()
{
    if (pid <= 0 || poll())
        return true;
    if (::kill(-pid, SIGKILL) != 0 && ::kill(pid, SIGKILL) != 0)
        return false;
    int status = 0;
    pid_t done;
    do
        done = waitpid(pid, &status, 0);
    while (done < 0 && errno == EINTR);
    if (done != pid)
        return false;
    ended = true;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    stopExitWatch();
    return true;
}

}  // namespace platform
