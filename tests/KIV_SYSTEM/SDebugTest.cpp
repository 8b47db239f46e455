// The debug channel against a real listener on 127.0.0.1:5001.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "KIV_SYSTEM/SDebug.h"
#include "support/DebugMonitor.h"

namespace {

#define NEED_PORT_5001(monitor) \
    if (!(monitor).bound)       \
    GTEST_SKIP() << "Port 5001 ist belegt; der Test des Debug-Kanals braucht ihn."

// A monitor listening on the port and a channel switched on.
class SDebugOn : public ::testing::Test {
protected:
    void SetUp() override
    {
        NEED_PORT_5001(monitor);
        ASSERT_TRUE(monitor.listening());
        channel.off = 0;
    }

    DebugMonitor monitor;
    SDebug channel;
};

TEST(SDebug, OffByDefaultAndThenNeverConnects)
{
    DebugMonitor monitor;
    NEED_PORT_5001(monitor);
    ASSERT_TRUE(monitor.listening());
    SDebug channel;
    EXPECT_NE(channel.off, 0);
    channel.print("SDebugTest::off(..) still");
    channel.printf("%s", "still");
    EXPECT_FALSE(monitor.connectionWaiting());
}

TEST_F(SDebugOn, LinesGoOutByteForByteWithLineEnds)
{
    channel.print("SDebugTest::lines(..) Dauer: 12 ms");
    channel.print("");
    channel.print("100% %s %n Zeile1\r\nZeile2");  // outside text: no format, line ends kept
    channel.printf("Wert: %d; Datei: %s", 42, "a%sb");
    const std::string expected =
        "SDebugTest::lines(..) Dauer: 12 ms\r\n\r\n100% %s %n Zeile1\r\nZeile2\r\nWert: 42; Datei: a%sb\r\n";
    EXPECT_EQ(monitor.receive(expected.size()), expected);
    EXPECT_EQ(channel.connect(), 1);
}

TEST_F(SDebugOn, PrintfCutsAtFiveThousandCharactersWithANotice)
{
    const std::string whole(5000, 'a');
    const std::string longer = std::string(5000, 'b') + "c";
    channel.printf("%s", whole.c_str());
    channel.printf("%s", longer.c_str());
    const std::string expected = whole + "\r\n" + longer.substr(0, 5000) +
                                 "\r\n!!!!!!!! debug.printf(): Ergebnis-String wurde größer als 5000 Zeichen -> "
                                 "wurden abgeschnitten !!!!!!!!!!\r\n";
    EXPECT_EQ(monitor.receive(expected.size()), expected);
}

TEST(SDebug, AFailedConnectionIsNeverTriedAgain)
{
    DebugMonitor monitor;  // bound but not yet listening: a connection is refused
    NEED_PORT_5001(monitor);
    SDebug channel;
    channel.off = 0;
    channel.print("verloren");
    EXPECT_EQ(channel.connect(), 0);
    ASSERT_TRUE(monitor.listening());
    channel.print("auch verloren");
    EXPECT_EQ(channel.connect(), 0);
    EXPECT_FALSE(monitor.connectionWaiting());
}

TEST_F(SDebugOn, ThreadsShareOneConnectionAndWholeLines)
{
    const int threads = 4, linesEach = 50;
    std::vector<std::thread> printers;
    for (int t = 0; t < threads; ++t)
        printers.emplace_back([&, t] {
            for (int i = 0; i < linesEach; ++i)
                channel.printf("Thread%d::run(..) Zeile %03d %s", t, i, std::string(200, char('A' + t)).c_str());
        });
    for (std::thread& printer : printers)
        printer.join();

    const size_t lineSize = std::string("Thread0::run(..) Zeile 000 ").size() + 200 + 2;
    std::string got = monitor.receive(lineSize * threads * linesEach);
    ASSERT_EQ(got.size(), lineSize * threads * linesEach);
    std::set<std::string> lines;
    for (size_t at = 0; at < got.size(); at += lineSize) {
        std::string line = got.substr(at, lineSize);
        int t = line[6] - '0';
        EXPECT_EQ(line.substr(line.size() - 202), std::string(200, char('A' + t)) + "\r\n") << line;
        lines.insert(line);
    }
    EXPECT_EQ(lines.size(), size_t(threads * linesEach));
    EXPECT_FALSE(monitor.connectionWaiting());  // one connection for all threads
}

}  // namespace
