// The run list: queued programs and functions, stop on error, and the stored exit code.
#include "KIV_CONSOLE/SConsolenRunlist.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/SError.h"

SConsolenRunlist::SConsolenRunlist() : running(0), stopOnError(1), lastExitCode(0) {}

SConsolenRunlist::~SConsolenRunlist() = default;

const char* SConsolenRunlist::className() const
{
    return "SConsolenRunlist";
}

int SConsolenRunlist::start(const SString& program, const SString& arguments, const SString& directory)
{
    int started = SConsolenAgent::start(program, arguments, directory);
    lastExitCode = started ? stillActive : -1;
    return started;
}

int SConsolenRunlist::getExitCode()
{
    return lastExitCode;
}

int SConsolenRunlist::terminate()
{
    return cancel();
}

void SConsolenRunlist::onFinishedProcess()
{
    int code = SConsolenAgent::getExitCode();
    debug.printf("SConsolenRunlist::onFinishedProcess(..) Fertig, Exit-Code: %d", code);
    entryDone(code);
}

void SConsolenRunlist::addEntry(const SString& title, const SString& program, const SString& arguments,
                                const SString& directory, int stopOnErrorFlag)
{
    RunEntry& entry = queue.getAt(queue.add());
    entry.title = title;
    entry.program = program;
    entry.arguments = arguments;
    entry.directory = directory;
    entry.stopOnError = stopOnErrorFlag;
}

void SConsolenRunlist::addFunctionEntry(const SString& title, RunEntry::Function function, int a1, int a2, int a3)
{
    RunEntry& entry = queue.getAt(queue.add());
    entry.title = title;
    entry.function = function;
    entry.argument1 = a1;
    entry.argument2 = a2;
    entry.argument3 = a3;
}

void SConsolenRunlist::runNext()
{
    if (!running) {
        debug.print("Exit-Code reset");
        lastExitCode = 0;
    }
    int agentState = getState();
    if (agentState == 1 || agentState == 2 || queue.getCount() == 0)
        return;
    RunEntry entry = queue.getAt(0);
    stopOnError = entry.stopOnError;
    queue.removeAt(0);
    debug.print(SString("Starte ") + entry.title);
    onEntryStarted(entry.title, entry.program);
    if (entry.function) {
        running = 1;
        int result = entry.function(entry.argument1, entry.argument2, entry.argument3);
        entryDone(result ? 0 : 1);
        return;
    }
    running = start(entry.program, entry.arguments, entry.directory);
    if (!running) {
        error.show(SString("Fehler beim starten von: \n\n") + entry.program + " " + entry.arguments, lastErrorCode,
                   "Fehler !", MB_ICONERROR);
        cancel();
    }
}

int SConsolenRunlist::cancel()
{
    queue.removeAll();
    int result = SConsolenAgent::terminate();
    if (result)
        running = 0;
    return result;
}

int SConsolenRunlist::isRunning()
{
    return running ? 1 : 0;
}

void SConsolenRunlist::entryDone(int exitCode)
{
    lastExitCode = exitCode;
    if (stopOnError && exitCode != 0) {
        cancel();
        onListFinished();
    } else if (queue.getCount() > 0) {
        runNext();
    } else {
        running = 0;
        onListFinished();
    }
}

void SConsolenRunlist::onListFinished() {}

void SConsolenRunlist::onEntryStarted(const SString&, const SString&) {}
