// Parallel-port access without a parallel port: every check fails with its reason and nothing is written.
#include "device/SGiveio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

TEST(SGiveioTest, WithoutAParallelPortEveryCheckFails)
{
    if (std::filesystem::exists("/dev/parport0"))
        GTEST_SKIP() << "this machine has a parallel port";
    SGiveio giveio;
    EXPECT_EQ(giveio.enabled, 0);
    EXPECT_EQ(giveio.isInstalled(), 0);
    EXPECT_EQ(giveio.install(""), 0);
    EXPECT_EQ(errno, EOPNOTSUPP);
    EXPECT_EQ(giveio.isActive(), 0);
    EXPECT_EQ(giveio.enable(), 0);
    EXPECT_EQ(giveio.enabled, 0);
    EXPECT_EQ(giveio.stop(), 1);
    giveio.writeLpt("LPT1", 127);
    EXPECT_EQ(giveio.readLpt("lpt1"), 0);
    EXPECT_EQ(giveio.readLpt("com1"), 0);
}
