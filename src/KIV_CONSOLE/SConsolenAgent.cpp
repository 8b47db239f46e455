// The child-process runner: argument vector, pipes, the 200 ms output poll and the synchronous run.
#include "KIV_CONSOLE/SConsolenAgent.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SError.h"
#include "KIV_UTIL/STime.h"
#include "platform/ChildProcess.h"
#include "platform/MainContext.h"

extern char** environ;

namespace {

using platform::ChildStream;

constexpr int pollMs = 200;
constexpr int chunkBytes = 1000;

// The environment for a child: ours with the edit lines applied in order. NAME+=VALUE
// appends VALUE unless the variable already ends with it; the value is everything after the
// first "=". Lines of another form are skipped.
std::vector<std::string> editedEnvironment(const SString& edits)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    SStringList editLines;
    editLines.split(edits, "\r\n");
    for (int i = 0; i < editLines.getCount(); ++i) {
        std::string line = editLines.getAt(i).getBuffer();
        size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        std::string name = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        bool append = name.back() == '+';
        if (append)
            name.pop_back();
        if (name.empty())
            continue;
        std::string prefix = name + "=";
        auto current = environment.begin();
        while (current != environment.end() && current->compare(0, prefix.size(), prefix) != 0)
            ++current;
        if (append && current != environment.end()) {
            std::string old = current->substr(prefix.size());
            bool endsWithValue = old.size() >= value.size() && old.compare(old.size() - value.size(), value.size(), value) == 0;
            value = endsWithValue ? old : old + value;
        }
        if (current != environment.end())
            *current = prefix + value;
        else
            environment.push_back(prefix + value);
    }
    return environment;
}

}  // namespace

SConsolenAgent::SConsolenAgent()
    : noPipe(0),
      lineMode(1),
      lineSeparator("\n"),
      readStderr(1),
      lastErrorCode(0),
      state(0),
      pollTimerId(0),
      busy(0),
      endReported(0)
{
}

SConsolenAgent::~SConsolenAgent() = default;

const char* SConsolenAgent::getClassName() const
{
    return className();
}

const char* SConsolenAgent::className() const
{
    return "SConsolenAgent";
}

int SConsolenAgent::start(const SString& program, const SString& arguments, const SString& directory)
{
    SString folder = directory.isEmpty() ? SFileSystem::getProgramDirectory() : directory;
    // A relative path names a program seen from here, not from the child's folder.
    SString name = program;
    if (name.find('/') >= 0)
        name = SFileSystem::getFullPath(name);
    std::vector<std::string> argv{name.getBuffer()};
    for (std::string& argument : SFileSystem::commandArguments(arguments))
        argv.push_back(std::move(argument));

    // The previous child, if it still runs, is ended here: an agent has one child at a time.
    if (pollTimerId)
        stopTimer(pollTimerId);
    pollTimerId = 0;
    child = std::make_unique<platform::ChildProcess>();
    if (!noPipe) {
        const struct {
            ChildStream stream;
            const char* text;
        } pipes[] = {
            {ChildStream::Output, "Fehler beim Erzeugen einer Pipe (ChildStdout)in CConsolenAgent"},
            {ChildStream::Input, "Fehler beim Erzeugen einer Pipe (ChildStdin) in CConsolenAgent"},
            {ChildStream::Error, "Fehler beim Erzeugen einer Pipe (ChildStder) in CConsolenAgent"},
        };
        for (const auto& pipe : pipes) {
            int code = child->openPipe(pipe.stream);
            if (code != 0)
                error.show(pipe.text, code, "Fehler !", MB_ICONERROR);
        }
    }

    std::vector<std::string> environment;
    if (!environmentEdits.isEmpty())
        environment = editedEnvironment(environmentEdits);
    int code = child->spawn(argv, folder.getBuffer(), environmentEdits.isEmpty() ? nullptr : &environment);
    if (code != 0) {
        child.reset();
        lastErrorCode = code;
        lastError = error.getErrorText(code);
        return 0;
    }
    // The pipes are emptied whenever the child writes; the ticks hand on what was collected.
    child->collectOutput();
    lastErrorCode = 0;
    lastOutputTime = STime::getMilliseconds();
    state = 1;
    busy = 0;
    endReported = 0;
    pollTimerId = startTimer(pollMs, 0, 0, 0);
    return 1;
}

int SConsolenAgent::getExitCode()
{
    if (!child)
        return -1;
    return child->poll() ? child->getExitCode() : stillActive;
}

int SConsolenAgent::getState()
{
    if (child)
        state = child->poll() ? 3 : 2;
    return state;
}

int SConsolenAgent::isFinished()
{
    return getState() == 3 ? 1 : 0;
}

void SConsolenAgent::clearOutput()
{
    readPipes();
    outputBuffer = "";
    errorBuffer = "";
    lines.removeAll();
}

int SConsolenAgent::getLine(SString& line)
{
    line = "";
    readPipes();
    if (lineMode) {
        if (lines.getCount() == 0)
            return 0;
        line = lines.getAt(0);
        line.replace("\r", "");
        line.replace("\n", "");
        lines.removeAt(0);
        return 1;
    }
    if (outputBuffer.isEmpty())
        return 0;
    line = outputBuffer;
    outputBuffer = "";
    return 1;
}

void SConsolenAgent::setEnvironment(const SString& edits)
{
    environmentEdits = edits;
}

int SConsolenAgent::terminate()
{
    if (!child)
        return 1;
    return child->kill() ? 1 : 0;
}

int SConsolenAgent::writeInput(const SString& text)
{
    if (!child || !child->hasPipe(ChildStream::Input))
        return 0;
    return child->write(text.getBuffer(), text.getLength()) ? 1 : 0;
}

void SConsolenAgent::onFinishedProcess() {}

void SConsolenAgent::onOutput() {}

int SConsolenAgent::runAndWait(const SString& program, const SString& arguments, const SString& directory)
{
    if (!start(program, arguments, directory))
        return 0;
    // The pump blocks between messages; the poll timer and every other message keep running.
    // onFinishedProcess may start the next child (a run list's queue): then we wait for that.
    for (;;) {
        int result = platform::pumpMessagesUntil([this] { return endReported || isFinished(); }, -1);
        if (result < 0)
            terminate();
        // Report the end now rather than at the next tick, so that what onFinishedProcess
        // stores (the run list's exit code) is there when we return. Inside our own tick
        // (busy) it cannot be.
        if (!endReported && !busy && isFinished())
            pollTick(pollTimerId);
        if (result < 0)
            return 0;
        if (endReported || busy)
            return 1;
    }
}

void SConsolenAgent::addText(const SString& text)
{
    SString work = text;
    while (!work.isEmpty())
        lines.add(work.cutToken("\r\n"));
    onOutput();
}

void SConsolenAgent::onTimer(int timerId, int, int, int)
{
    if (timerId == pollTimerId)
        pollTick(timerId);
}

void SConsolenAgent::pollTick(int timerId)
{
    // A handler that pumps messages lets further ticks in: they wait for this one.
    if (busy)
        return;
    busy = 1;
    bool finished = getState() == 3;
    if (finished) {
        stopTimer(timerId);
        if (pollTimerId == timerId)
            pollTimerId = 0;
    }
    readPipes();
    if (lineMode ? lines.getCount() > 0 : !outputBuffer.isEmpty())
        onOutput();
    if (finished) {
        // Before the call: onFinishedProcess may start the next child, which clears it.
        endReported = 1;
        onFinishedProcess();
    }
    busy = 0;
}

int SConsolenAgent::readPipes()
{
    if (noPipe || !child)
        return 0;
    // What was collected comes in the order it came, each piece to its own stream's line, so
    // that a line one stream leaves open is not glued to the other stream's next line.
    char chunk[chunkBytes];
    ChildStream stream;
    for (int waiting; (waiting = child->nextCollected(stream)) > 0;) {
        const int n = child->read(stream, chunk, waiting < chunkBytes ? waiting : chunkBytes);
        if (n <= 0)
            break;
        if (stream == ChildStream::Output || readStderr)
            take(stream, chunk, n);
    }
    // Then what the pipes hold that was not collected yet.
    int ok = 1;
    if (readStderr && child->hasPipe(ChildStream::Error))
        ok &= drain(ChildStream::Error);
    if (child->hasPipe(ChildStream::Output))
        ok &= drain(ChildStream::Output);
    // Once the child has been reaped everything it wrote has been read: an unfinished last
    // line is its stream's last line.
    if (lineMode && child->hasEnded()) {
        for (SString* partial : {&outputBuffer, &errorBuffer}) {
            if (!partial->isEmpty())
                lines.add(*partial);
            *partial = "";
        }
    }
    return ok;
}

void SConsolenAgent::take(ChildStream stream, const char* bytes, int count)
{
    lastOutputTime = STime::getMilliseconds();
    // In line mode each stream keeps its own unfinished line; otherwise all is one text.
    SString& buffer = lineMode && stream == ChildStream::Error ? errorBuffer : outputBuffer;
    // One growth for all that comes, where the text would otherwise grow a little per piece.
    long long needed = static_cast<long long>(buffer.getLength()) + count + 1;
    if (needed > buffer.getCapacity() && needed < INT_MAX)
        buffer.reserve(static_cast<int>(needed));
    // Text ends at a NUL byte: a NUL in the output is dropped, the bytes after it are kept.
    for (int from = 0; from < count;) {
        const char* nul = static_cast<const char*>(std::memchr(bytes + from, 0, static_cast<size_t>(count - from)));
        int end = nul ? static_cast<int>(nul - bytes) : count;
        // Output is data: taken as bytes, never through the translating assignment.
        if (end > from)
            buffer.append(SString::fromBytes(bytes + from, end - from));
        from = end + 1;
    }
    if (lineMode)
        splitLines(buffer);
}

// Reads what the pipe held when we looked, in chunks; output written meanwhile waits for the
// next look, so a child that never stops writing cannot hold the thread here.
int SConsolenAgent::drain(ChildStream stream)
{
    int available = child->pending(stream);
    if (available < 0) {
        error.show("SConsolenAgent::readFromStream(..)", errno, "Fehler !", MB_ICONERROR);
        return 0;
    }
    char chunk[chunkBytes];
    while (available > 0) {
        int n = child->read(stream, chunk, available < chunkBytes ? available : chunkBytes);
        // Only a failed look at the pipe is shown; a failed read just ends this pipe's turn.
        if (n < 0)
            return 0;
        if (n == 0)
            break;
        available -= n;
        take(stream, chunk, n);
    }
    return 1;
}

void SConsolenAgent::splitLines(SString& buffer)
{
    if (lineSeparator.isEmpty())
        return;
    int consumed = 0;
    for (int at = buffer.find(lineSeparator, 0); at >= 0; at = buffer.find(lineSeparator, consumed)) {
        lines.add(buffer.mid(consumed, at - consumed));
        consumed = at + lineSeparator.getLength();
    }
    buffer.remove(0, consumed);
}
