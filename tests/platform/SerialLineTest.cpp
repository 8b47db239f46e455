// The serial line over termios2: rates with and without a Bnnn constant, exclusive opens, refusals.
#include "platform/SerialLine.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

struct Pty {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    std::string slave = master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : "";
    ~Pty() { close(master); }
};

}  // namespace

TEST(SerialLine, SetsAndReportsRates)
{
    Pty pty;
    platform::SerialLine line;
    ASSERT_EQ(line.open(pty.slave), 0);
    for (int rate : {300, 9600, 14400, 28800, 56000, 115200, 128000, 250000, 256000, 500000, 1000000}) {
        ASSERT_EQ(line.configure(rate, platform::SerialLine::None, 8, platform::SerialLine::One), 0) << rate;
        EXPECT_EQ(line.getBaudRate(), rate);
    }
}

TEST(SerialLine, RefusesWhatNoLineOrThisLineCannotDo)
{
    Pty pty;
    platform::SerialLine line;
    ASSERT_EQ(line.open(pty.slave), 0);
    EXPECT_EQ(line.configure(9600, 0, 9, 0), platform::SerialLine::DataBits);
    EXPECT_EQ(line.configure(9600, 0, 4, 0), platform::SerialLine::DataBits);
    EXPECT_EQ(line.configure(9600, 0, 8, 1), platform::SerialLine::StopBitsMode);
    EXPECT_EQ(line.configure(0, 0, 8, 0), platform::SerialLine::BaudRate);
    // A pseudo-terminal keeps no parity.
    EXPECT_EQ(line.configure(9600, platform::SerialLine::Mark, 8, 0), platform::SerialLine::ParityMode);
    EXPECT_EQ(line.configure(9600, platform::SerialLine::None, 5, platform::SerialLine::OneAndHalf), 0);
}

TEST(SerialLine, OpensTerminalsOnlyAndOnlyOnce)
{
    Pty pty;
    platform::SerialLine first, second;
    ASSERT_EQ(first.open(pty.slave), 0);
    EXPECT_EQ(second.open(pty.slave), EBUSY);
    first.close(false);
    EXPECT_EQ(second.open(pty.slave), 0);

    platform::SerialLine file;
    EXPECT_EQ(file.open("/dev/null"), ENOTTY);
    EXPECT_EQ(file.open("/nonexistent"), ENOENT);
}

TEST(SerialLine, ReadTimesOutAndWakes)
{
    Pty pty;
    platform::SerialLine line;
    ASSERT_EQ(line.open(pty.slave), 0);
    ASSERT_EQ(line.configure(115200, 0, 8, 0), 0);
    unsigned char bytes[8];
    EXPECT_EQ(line.read(bytes, sizeof bytes, 20), 0);
    line.wake();
    EXPECT_EQ(line.read(bytes, sizeof bytes, 10000), 0);
    ASSERT_EQ(write(pty.master, "ab", 2), 2);
    EXPECT_EQ(line.read(bytes, sizeof bytes, 10000), 2);
}
