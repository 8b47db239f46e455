// The mini programmer's mode switch against a scripted programmer on a pseudo-terminal that answers at one rate only.
#include "TELBO_BRENNIX_PKG/KelvoUsbMini.h"

#include <termios.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "KIV_UTIL/SMapStringToString.h"
#include "device/ProgrammerCodes.h"
#include "support/PtyPeer.h"

namespace {

class Mini : public KelvoUsbMini {
public:
    int speed() { return port.settings.baudRate; }
};

// Answers every command letter that arrives while the line runs at rate with reply + LF.
struct ScriptedProgrammer {
    PtyPeer pty;
    std::atomic<bool> stop{false};
    std::thread thread;
    ScriptedProgrammer(speed_t rate, std::string reply)
    {
        thread = std::thread([this, rate, reply] {
            while (!stop) {
                const std::string command = pty.receive(8, 50);
                if (command.size() < 8)
                    continue;
                termios t{};
                tcgetattr(pty.master, &t);
                if (cfgetospeed(&t) == rate)
                    pty.send(reply + "\n");
            }
        });
    }
    ~ScriptedProgrammer()
    {
        stop = true;
        thread.join();
    }
};

void configure(KelvoUsbMini& mini, const std::string& port)
{
    SMapStringToString settings;
    settings["comConfig"] = "irgendwo,9600";
    settings["port"] = port.c_str();
    mini.config(settings);
}

TEST(KelvoUsbMini, BothCodesAndBothRates)
{
    const std::string first = std::string(PROG_MODE_ACK_1) + "s", second = std::string(PROG_MODE_ACK_2) + "s";
    SString answers[2];
    int i = 0;
    for (const std::string& reply : {first, second}) {
        ScriptedProgrammer programmer(B19200, " " + reply + " ");
        Mini mini;
        configure(mini, programmer.pty.slavePath);
        ASSERT_EQ(mini.connect(), 1);
        EXPECT_EQ(mini.sendKelvoCmd('t', &answers[i]), 1);
        // The port is back at its own rate.
        EXPECT_EQ(mini.speed(), 9600);
        mini.disconnect();
        i++;
    }
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(answers[0], SString::fromBytes(second.data(), int(second.size())));
}

TEST(KelvoUsbMini, NoAcknowledgement)
{
    // A line without a code, and no line at all.
    for (const char* reply : std::initializer_list<const char*>{"OK", nullptr}) {
        ScriptedProgrammer programmer(reply ? B115200 : B0, reply ? reply : "");
        Mini mini;
        configure(mini, programmer.pty.slavePath);
        ASSERT_EQ(mini.connect(), 1);
        SString answer("vorher");
        EXPECT_EQ(mini.sendKelvoCmd('v', &answer), 0);
        EXPECT_EQ(answer, SString("vorher"));
        EXPECT_EQ(mini.sendKelvoCmd('R', nullptr), 0);
        mini.disconnect();
    }
    Mini unset;
    EXPECT_EQ(unset.connect(), 0);
}

}  // namespace
