// A child process with optional pipes on its standard streams: start, non-blocking reads, kill, reap.
#pragma once

#include <sys/types.h>

typedef struct _GSource GSource;

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class ChildStream { Input = 0, Output = 1, Error = 2 };

// Used on one thread. The child runs in a process group of its own, so ending it also ends
// what it started (a shell script's commands, make's compilers). It is ended, too, when the
// thread that started it ends, and so with the program however that ends (the kernel's
// parent-death signal, which follows the starting thread): a child meant to outlive a worker
// thread is started on the user-interface thread.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running is ended and reaped; no zombie and no orphan is left behind.
    ~ChildProcess();

    // The program file a name stands for: a name with "/" as it is, a bare name from the
    // absolute folders of PATH only (never the current folder); "" when there is none.
    static std::string findProgram(const std::string& name);

    // Makes the pipe for one standard stream before spawn; 0, or the errno value.
    int openPipe(ChildStream stream);

    // Starts argv[0] (see findProgram) in directory ("" = ours). Streams with a pipe are
    // connected to it, the others are inherited. environment null: ours.
    // 0, or the errno value (an unknown program gives ENOENT).
    int spawn(const std::vector<std::string>& argv, const std::string& directory,
              const std::vector<std::string>* environment);
    // After spawn, on the user-interface thread: the output pipes are read on the default main
    // context whenever the child writes, so that it never waits for us; read and pending take
    // from what was collected.
    void collectOutput();

    bool isStarted() const { return pid > 0; }
    // Reaps the child if it has ended, without waiting; true once it has been reaped.
    bool poll();
    bool hasEnded() const { return ended; }
    // Blocks at most timeoutMs for the child's end (off the user-interface thread); true once reaped.
    bool waitForExit(int timeoutMs);
    // Lets a child go on running: this object neither ends nor waits for it, and it is reaped
    // when it ends; it still ends with the program.
    void release();
    // The exit status, or 128 + the signal for a child ended by a signal (as a shell reports it).
    int getExitCode() const { return exitCode; }

    // Bytes waiting for read now; -1 on error (errno set) or without a pipe.
    int pending(ChildStream stream) const;
    // The collected bytes of both output pipes in the order they were collected: stream is the
    // one whose bytes come next, the result how many of them come before the other stream's;
    // 0 when nothing collected waits.
    int nextCollected(ChildStream& stream) const;
    // Reads what waits now, never waiting for more: > 0 bytes read, 0 when nothing waits or the
    // child closed the stream, -1 on error (errno set) or without a pipe.
    int read(ChildStream stream, char* buffer, int size);
    // Writes all bytes to the child's standard input; false when a write failed.
    bool write(const char* bytes, int count);
    bool hasPipe(ChildStream stream) const { return ours[static_cast<int>(stream)] >= 0; }

    // Ends the child and its process group with SIGKILL and reaps it; true when no child
    // runs afterwards. errno is set when it returns false.
    bool kill();

private:
    // Output collected from one pipe: the bytes from `taken` on are not read yet.
    struct Inbox {
        std::string bytes;
        size_t taken = 0;
        GSource* watch = nullptr;
    };

    void closeChildEnds();
    void watchExit();
    void stopExitWatch();
    void stopCollecting();
    static int collect(int fd, Inbox& inbox);
    // Counts bytes read from a stream's inbox off its oldest collections.
    void takeCollected(int stream, size_t count);

    pid_t pid = 0;
    bool ended = false;
    int exitCode = 0;
    // Per stream: our end and the child's end of its pipe, -1 without one.
    int ours[3] = {-1, -1, -1};
    int theirs[3] = {-1, -1, -1};
    Inbox inbox[3];
    // Per collection, the stream and how many of its bytes are not read yet, oldest first.
    std::deque<std::pair<int, size_t>> collected;
    // What a pipe's watch hands its callback.
    struct Collector {
        ChildProcess* child;
        int stream;
    } collectors[3] = {};
    // Readable once the child has ended: wakes a wait on the main context at once.
    int exitFd = -1;
    GSource* exitWatch = nullptr;
};

}  // namespace platform
