// Child processes over posix_spawn with an argument vector (never a shell) and pipes.
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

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

}  // namespace

ChildProcess::~ChildProcess()
{
    kill();
    stopExitWatch();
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
    if (!input)
        fcntl(ours[s], F_SETFL, fcntl(ours[s], F_GETFL) | O_NONBLOCK);
    return 0;
}

int ChildProcess::spawn(const std::vector<std::string>& argv, const std::string& directory,
                        const std::vector<std::string>* environment)
{
    if (argv.empty() || argv[0].empty())
        return ENOENT;
    std::vector<char*> args = pointersTo(argv);
    std::vector<char*> envp;
    if (environment)
        envp = pointersTo(*environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int stream = 0; stream < 3; ++stream)
        if (theirs[stream] >= 0)
            posix_spawn_file_actions_adddup2(&actions, theirs[stream], stream);
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    pid_t child = 0;
    int result = posix_spawnp(&child, args[0], &actions, &attributes, args.data(),
                              environment ? envp.data() : environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // Our copies of the child's ends must go, or its output pipes never report their end.
    closeChildEnds();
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
    pid = 0;
}

int ChildProcess::pending(ChildStream stream) const
{
    int fd = ours[static_cast<int>(stream)];
    if (fd < 0 || stream == ChildStream::Input) {
        errno = EBADF;
        return -1;
    }
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

int ChildProcess::read(ChildStream stream, char* buffer, int size)
{
    int fd = ours[static_cast<int>(stream)];
    if (fd < 0 || stream == ChildStream::Input) {
        errno = EBADF;
        return -1;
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
