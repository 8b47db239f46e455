// Runs one console program as a child process and collects what it writes, polled by a timer.
#pragma once

#include <cstdint>
#include <memory>

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SStringList.h"
#include "timer/STimerEvent.h"

namespace platform {
class ChildProcess;
enum class ChildStream;
}

// Everything runs on the user-interface thread: the child's output is collected from its pipes
// whenever it writes; a 200 ms window-less timer hands new output to onOutput and reports the
// child's end once through onFinishedProcess. Output and error output have pipes of their own:
// in line mode each keeps its unfinished line, and lines come in the order their pieces were
// collected. The child is started from an argument vector, never through a shell.
class SConsolenAgent : public STimerEvent {
public:
    // Exit code while the child runs, as the callers know it.
    static constexpr int stillActive = 259;

    SConsolenAgent();
    SConsolenAgent(const SConsolenAgent&) = delete;
    SConsolenAgent& operator=(const SConsolenAgent&) = delete;

    void onTimer(int timerId, int time, int value1, int value2) override;
    const char* getClassName() const override;
    const char* className() const override;
    // A child still running is ended and reaped.
    ~SConsolenAgent() override;

    // arguments is split into the argument vector as a command line is; directory "" is the
    // program directory. 1 when the child was started; otherwise 0 and getLastError says why.
    virtual int start(const SString& program, const SString& arguments, const SString& directory);
    // The exit code once the child has been reaped (128 + signal for one ended by a signal),
    // stillActive while it runs, -1 without a child.
    virtual int getExitCode();
    // 0 idle, 1 started, 2 running, 3 finished (the child has been reaped).
    virtual int getState();
    virtual void clearOutput();
    // Takes the next line (line mode) or everything read so far; 0 when there is nothing.
    virtual int getLine(SString& line);
    // Lines NAME=VALUE or NAME+=VALUE separated by "\r\n", applied to the environment of the
    // children started from now on, never to this program's own.
    virtual void setEnvironment(const SString& edits);
    // Ends the child; 1 when no child runs afterwards.
    virtual int terminate();
    virtual int writeInput(const SString& text);
    virtual int isFinished();
    virtual void onFinishedProcess();
    virtual void onOutput();

    // Starts the child and dispatches the thread's messages until its end has been reported
    // through onFinishedProcess. 0 when it could not start or WM_QUIT arrived meanwhile (the
    // child is then ended, and WM_QUIT stays queued for the main loop).
    int runAndWait(const SString& program, const SString& arguments, const SString& directory);
    // Appends the pieces of text between "\r\n" to the line list, then calls onOutput once.
    void addText(const SString& text);

    const SString& getLastError() const { return lastError; }
    // When the child last wrote (STime::getMilliseconds), or when it was started; read by
    // watchdogs that end a child gone silent.
    int64_t getLastOutputTime() const { return lastOutputTime; }

    // Settings, changed before start.
    int noPipe;
    int lineMode;
    SString lineSeparator;
    int readStderr;

protected:
    SString lastError;
    int lastErrorCode;
    SString environmentEdits;
    int state;
    // Output read and not yet taken; in line mode only the unfinished last line of standard
    // output, and errorBuffer that of standard error.
    SString outputBuffer;
    SString errorBuffer;
    SStringList lines;
    std::unique_ptr<platform::ChildProcess> child;
    int pollTimerId;
    int busy;
    // Set when onFinishedProcess has been called for the current child.
    int endReported;
    int64_t lastOutputTime = 0;

private:
    void pollTick(int timerId);
    int readPipes();
    int drain(platform::ChildStream stream);
    // Appends bytes of one stream to its text; in line mode completed lines go to the list.
    void take(platform::ChildStream stream, const char* bytes, int count);
    void splitLines(SString& buffer);
};
