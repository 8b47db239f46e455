// The output manager: the queue of what a programming job reports, its events, and the avrdude output filter.
#pragma once

#include <mutex>

#include "KIV_CONSOLE/SConsolenAgent.h"
#include "KIV_EVENT/SEventManager.h"
#include "TELBO_BRENNIX_PKG/OutputBuffer.h"

// Writers run on the user-interface thread and on the drivers' job threads, readers on the
// user-interface thread's timers: every queue operation holds the queue's lock, and the
// filter keeps its state under a lock of its own, one call at a time.
// outText, outRaw and outError take HTML from our own code; outside text (a child's output,
// texts handed to the console-agent part) arrives through onOutput and is escaped there.
class OutputManager : public SEventManager, public SConsolenAgent {
public:
    // Events on the manager's own bus, of class 20000.
    static constexpr int eventClass = 20000;
    static constexpr int eventCleared = 30001;
    static constexpr int eventStatus = 30002;

    OutputManager();
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "OutputManager"; }
    ~OutputManager() override;

    void outText(const SString& text);
    void outRaw(const SString& text);
    void outError(const SString& text);
    void outStatus(const SString& record);
    // Hooks for a driver's progress (0 to 100); they show nothing.
    void outProgressTotal(int percent);
    void outProgressJob(int percent);

    // Pops the first entry of that kind (0: any but a status record) and appends its text.
    int getNext(SString& text, int kind);
    // Pops the first status record; text becomes it.
    int getNextStatus(SString& text);
    // 0 failed, 1 done, 2 busy, 3 no search for that programmer type; sent as an event.
    void setStatus(int status);
    // Empties the queue and announces it.
    void clear();
    // Every waiting line of the console-agent part, escaped, as a text line.
    void onOutput() override;

    // avrdude's English output as short German HTML; keeps state from call to call.
    static SString filterDudeOutput(const SString& text);

private:
    void queue(int kind, const SString& text);
    void sendOwnEvent(int code, int value);

    int jobStatus;
    OutputBuffer buffer;
    std::mutex bufferMutex;
};
