// The event bus: delivery order, the first taker's answer, class filter and asynchronous events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIV_EVENT/SEvent.h"
#include "KIV_EVENT/SEventHandler.h"
#include "KIV_EVENT/SEventManager.h"
#include "KIV_SYSTEM/SDebug.h"
#include "support/DebugMonitor.h"

namespace {

// Notes each call in a shared journal; takes the event when its answer is not 0.
class Receiver : public SEventHandler {
public:
    Receiver(std::vector<std::string>& journal, const char* name, int answer = 0)
        : journal(journal), name(name), answer(answer)
    {
    }
    int onEvent(SEvent* event) override
    {
        journal.push_back(name);
        if (!answer)
            return 0;
        event->code = 1;
        event->text3 = std::string(name + ":" + std::string(event->text)).c_str();
        // Some requests hand over the caller's own object through the second value.
        if (event->value2)
            *reinterpret_cast<std::string*>(event->value2) = name;
        return answer;
    }
    std::vector<std::string>& journal;
    std::string name;
    int answer;
};

class Dispatcher : public SEventManager {
public:
    explicit Dispatcher(int id = 0) { managerId = id; }
};

SEvent request(int eventClass, const char* key)
{
    SEvent event;
    event.eventClass = eventClass;
    event.code = 17;
    event.text = key;
    return event;
}

void expectUntouched(const SEvent& event)
{
    EXPECT_EQ(event.code, 17);
    EXPECT_STREQ(event.text3, "");
}

TEST(SEventManager, FirstReceiverThatTakesTheEventAnswersAndEndsTheDelivery)
{
    std::vector<std::string> journal;
    Receiver first(journal, "erster"), second(journal, "zweiter", 3), third(journal, "dritter", 1);
    Dispatcher bus;
    EXPECT_EQ(bus.addHandler(&first), 0);
    EXPECT_EQ(bus.addHandler(&second), 1);
    EXPECT_EQ(bus.addHandler(&third), 2);

    SEvent event = request(2, "port");
    std::string reply;
    event.value2 = reinterpret_cast<intptr_t>(&reply);
    EXPECT_EQ(bus.sendEvent(&event), 3);
    EXPECT_EQ(journal, (std::vector<std::string>{"erster", "zweiter"}));
    EXPECT_EQ(event.code, 1);
    EXPECT_STREQ(event.text3, "zweiter:port");
    EXPECT_EQ(reply, "zweiter");
}

TEST(SEventManager, NobodyTakesTheEvent)
{
    std::vector<std::string> journal;
    SEvent event = request(2, "port");
    EXPECT_EQ(Dispatcher().sendEvent(&event), 0);  // no receivers at all
    expectUntouched(event);

    Receiver twice(journal, "zweimal");
    Dispatcher bus;
    bus.addHandler(&twice);
    EXPECT_EQ(bus.addHandler(&twice), 1);
    EXPECT_EQ(bus.sendEvent(&event), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"zweimal", "zweimal"}));
    expectUntouched(event);
}

TEST(SEventManager, ADispatcherWithAnIdTakesOnlyItsOwnClass)
{
    std::vector<std::string> journal;
    Receiver taker(journal, "nimmt", 1);
    Dispatcher bus(5);
    bus.addHandler(&taker);

    SEvent other = request(4, "x");
    EXPECT_EQ(bus.sendEvent(&other), 0);
    EXPECT_TRUE(journal.empty());
    expectUntouched(other);

    SEvent own = request(5, "x");
    EXPECT_EQ(bus.sendEvent(&own), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"nimmt"}));
}

TEST(SEventManager, AnAsynchronousEventIsNotReportedAsTaken)
{
    std::vector<std::string> journal;
    Receiver taker(journal, "nimmt", 1);
    Dispatcher bus;
    bus.addHandler(&taker);

    // A monitor on the debug channel's port sees the notice line.
    DebugMonitor monitor;
    // The global channel connects once per process: a connection made before cannot be watched.
    bool listening = !debug.isConnected() && monitor.listening();
    if (listening)
        debug.off = 0;

    SEvent event = request(2, "port");
    event.async = 1;
    EXPECT_EQ(bus.sendEvent(&event), 0);  // nobody received it
    EXPECT_TRUE(journal.empty());
    expectUntouched(event);
    debug.off = 1;

    if (!listening)
        GTEST_SKIP() << "Port 5001 ist belegt oder der Debug-Kanal war schon verbunden; die Zeile wurde nicht geprüft.";
    ASSERT_TRUE(monitor.connectionWaiting(5000)) << "Der Debug-Kanal hat sich nicht verbunden.";
    const std::string line = "TODO: asyncron Event !!!!!!!!!!!!!!\r\n";
    EXPECT_EQ(monitor.receive(line.size()), line);
}

}  // namespace
