// The driver base: initialisation, the senders to output and events, and job keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIV_CONSOLE/SConsolenAgent.h"
#include "KIV_CONSOLE/SConsolenRunlist.h"
#include "KIV_EVENT/SEvent.h"
#include "KIV_EVENT/SEventHandler.h"
#include "KIV_EVENT/SEventManager.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "device/SAvrBoardData.h"
#include "device/SAvrProg.h"

namespace {

// Notes every event it is given: class, code and text.
class EventRecorder : public SEventHandler {
public:
    int onEvent(SEvent* event) override
    {
        events.push_back(std::to_string(event->eventClass) + "/" + std::to_string(event->code) + ":" +
                         event->text.getBuffer());
        return 1;
    }
    std::vector<std::string> events;
};

// Takes the lines addText hands it.
template <typename Base>
class LineTaker : public Base {
public:
    void onOutput() override
    {
        SString line;
        while (this->getLine(line))
            lines.push_back(line.getBuffer());
    }
    std::vector<std::string> lines;
};

TEST(SAvrProgTest, InitWithoutRecordAppendsItsReasonAndKeepsNoRecord)
{
    SAvrProg prog;
    prog.errorText = "vorher\r\n";
    EXPECT_EQ(prog.init(nullptr), 0);
    EXPECT_EQ(prog.boardData, nullptr);
    EXPECT_STREQ(prog.errorText, "vorher\r\nFehler: SAvrProg::init(..) muss ein gültiger Zeiger auf SAvrBoardData "
                                 "übergeben werden.\r\n");

    SAvrBoardData record;
    SAvrProg given(&record);
    EXPECT_EQ(given.boardData, &record);
    given.errorText = "bleibt";
    EXPECT_EQ(given.init(&record), 1);
    EXPECT_STREQ(given.errorText, "bleibt");
}

TEST(SAvrProgTest, BaseExecuteSucceedsAndTouchesNoValue)
{
    SAvrBoardData record;
    SAvrProg prog(&record);
    SMapStringToMem jobs;
    EXPECT_EQ(prog.execute(jobs), 1);
    jobs.setAt("read-flash", SMem(SString("abc")));
    EXPECT_EQ(prog.execute(jobs), 1);
    EXPECT_EQ(jobs.get("read-flash").getSize(), 3);
}

TEST(SAvrProgTest, SendersReachTheOutputControlBeforeTheAgentAndAlwaysTheEvents)
{
    SAvrBoardData record;
    SAvrProg prog(&record);
    // Without an event manager and output nothing happens, and nothing fails.
    prog.sendStatus("flash|write|1|2", 2);
    prog.sendText("Text", 2);

    SEventManager manager;
    EventRecorder recorder;
    manager.addHandler(&recorder);
    LineTaker<SConsolenAgent> agent;
    LineTaker<SConsolenRunlist> control;
    record.eventManager = &manager;
    record.outputAgent = &agent;
    prog.sendText("an Agent\r\nzweite", 2);
    prog.sendText("", 1);
    record.outputControl = &control;
    prog.sendText("an Control", 0);
    prog.sendStatus("lfuse|ok", 2);

    EXPECT_EQ(agent.lines, (std::vector<std::string>{"an Agent", "zweite"}));
    EXPECT_EQ(control.lines, (std::vector<std::string>{"an Control"}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"10000/2:an Agent\r\nzweite", "10000/1:", "10000/0:an Control",
                                                         "10000/2:lfuse|ok"}));
}

TEST(SAvrProgTest, JobKeysAreCutAtTheFirstTwoDashes)
{
    const struct {
        const char* key;
        const char* op;
        const char* memory;
        const char* rest;
    } cases[] = {
        {"write-flash", "write", "flash", ""},
        {"read-eeprom-file", "read", "eeprom", "file"},
        {"write-flash-datei", "write", "flash", "datei"},
        {"read-flash-file-x", "read", "flash", "file-x"},
        {"read", "read", "", ""},
        {"read-", "read", "", ""},
    };
    for (const auto& c : cases) {
        SString op, memory, rest;
        SAvrProg::splitJobKey(c.key, op, memory, rest);
        EXPECT_STREQ(op, c.op) << c.key;
        EXPECT_STREQ(memory, c.memory) << c.key;
        EXPECT_STREQ(rest, c.rest) << c.key;
    }
}

}  // namespace
