// A child-process runner with a queue of programs and functions run one after another.
#pragma once

#include "KIV_CONSOLE/RunList.h"
#include "KIV_CONSOLE/SConsolenAgent.h"

// The list stops at the first failing entry whose stop-on-error flag is set. Derived classes
// follow it through onEntryStarted, onOutput and onListFinished.
class SConsolenRunlist : public SConsolenAgent {
public:
    SConsolenRunlist();
    const char* className() const override;
    ~SConsolenRunlist() override;

    // A start that fails sets the stored exit code to -1, one that succeeds to stillActive:
    // the code of an earlier run is never taken for this one's.
    int start(const SString& program, const SString& arguments, const SString& directory) override;
    // The code stored when the list noticed the end of its child.
    int getExitCode() override;
    // The same code, under the name the build steps read it by.
    int getLastExitCode() const { return lastExitCode; }
    int terminate() override;
    void onFinishedProcess() override;

    virtual void addEntry(const SString& title, const SString& program, const SString& arguments,
                          const SString& directory, int stopOnError);
    virtual void runNext();
    virtual void onListFinished();
    virtual void onEntryStarted(const SString& title, const SString& program);

    void addFunctionEntry(const SString& title, RunEntry::Function function, int a1, int a2, int a3);
    // Empties the queue and ends the child; 1 when no child runs afterwards. No hook is called.
    int cancel();
    int isRunning();
    // Stores the code, then starts the next entry or finishes the list.
    void entryDone(int exitCode);

protected:
    RunList queue;
    int running;
    int stopOnError;
    int lastExitCode;
};
