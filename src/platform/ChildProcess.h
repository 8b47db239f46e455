// A child process with optional pipes on its standard streams: start, non-blocking reads, kill, reap.
#pragma once

#include <sys/types.h>

typedef struct _GSource GSource;

#include <string>
#include <vector>

namespace platform {

enum class ChildStream { Input = 0, Output = 1, Error = 2 };

// Used on one thread. The child runs in a process group of its own, so ending it also ends
// what it started (a shell script's commands, make's compilers).
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running is ended and reaped; no zombie and no orphan is left behind.
    ~ChildProcess();

    // Makes the pipe for one standard stream before spawn; 0, or the errno value.
    int openPipe(ChildStream stream);

    // Starts argv[0] (searched on PATH when it has no "/") in directory ("" = ours). Streams
    // with a pipe are connected to it, the others are inherited. environment null: ours.
    // 0, or the errno value (an unknown program gives ENOENT).
    int spawn(const std::vector<std::string>& argv, const std::string& directory,
              const std::vector<std::string>* environment);

    bool isStarted() const { return pid > 0; }
    // Reaps the child if it has ended, without waiting; true once it has been reaped.
    bool poll();
    bool hasEnded() const { return ended; }
    // Blocks at most timeoutMs for the child's end (off the user-interface thread); true once reaped.
    bool waitForExit(int timeoutMs);
    // Forgets a child that is to go on running: it is neither ended nor reaped by this object.
    void release();
    // The exit status, or 128 + the signal for a child ended by a signal (as a shell reports it).
    int getExitCode() const { return exitCode; }

    // Bytes waiting in the stream's pipe now; -1 on error (errno set) or without a pipe.
    int pending(ChildStream stream) const;
    // Reads what the stream's pipe holds now, never waiting for more: > 0 bytes read, 0 when
    // nothing waits or the child closed it, -1 on error (errno set) or without a pipe.
    int read(ChildStream stream, char* buffer, int size);
    // Writes all bytes to the child's standard input; false when a write failed.
    bool write(const char* bytes, int count);
    bool hasPipe(ChildStream stream) const { return ours[static_cast<int>(stream)] >= 0; }

    // Ends the child and its process group with SIGKILL and reaps it; true when no child
    // runs afterwards. errno is set when it returns false.
    bool kill();

private:
    void closeChildEnds();
    void watchExit();
    void stopExitWatch();

    pid_t pid = 0;
    bool ended = false;
    int exitCode = 0;
    // Per stream: our end and the child's end of its pipe, -1 without one.
    int ours[3] = {-1, -1, -1};
    int theirs[3] = {-1, -1, -1};
    // Readable once the child has ended: wakes a wait on the main context at once.
    int exitFd = -1;
    GSource* exitWatch = nullptr;
};

}  // namespace platform
