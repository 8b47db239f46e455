// Times: local date and time texts, 64-bit seconds beyond 2038, copies and the millisecond clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <type_traits>

#include "KIV_UTIL/STime.h"
#include "KIV_UTIL/TimeZoneGuard.h"

namespace {

TEST(STime, DateAndTimeTexts)
{
    TimeZoneGuard utc("UTC0");
    struct Case {
        int64_t seconds;
        const char* date;
        const char* time;
    } cases[] = {
        {0, "01.01.1970", "00:00:00"},
        {2147483647, "19.01.2038", "03:14:07"},
        {2147483648, "19.01.2038", "03:14:08"},
        {4294967296 + 3661, "07.02.2106", "07:29:17"},
        {4102444800, "01.01.2100", "00:00:00"},
    };
    for (const Case& c : cases) {
        STime t(c.seconds);
        EXPECT_EQ(t.getTime(), c.seconds);
        EXPECT_STREQ(t.getDateString().getBuffer(), c.date) << c.seconds;
        EXPECT_STREQ(t.getTimeString().getBuffer(), c.time) << c.seconds;
    }
    EXPECT_STREQ(STime(4102444800).format("%Y-%m-%d").getBuffer(), "2100-01-01");
}

TEST(STime, CopyRecomputesTheLocalTime)
{
    TimeZoneGuard utc("UTC0");
    STime original(3600);
    TimeZoneGuard::set("CET-1");
    STime copy(original);
    EXPECT_EQ(copy.getTime(), 3600);
    EXPECT_STREQ(original.getTimeString().getBuffer(), "01:00:00");
    EXPECT_STREQ(copy.getTimeString().getBuffer(), "02:00:00");
}

TEST(STime, FormatThatDoesNotFitGivesTheEmptyText)
{
    STime t(0);
    EXPECT_EQ(t.format(std::string(999, 'x').c_str()).getLength(), 999);
    EXPECT_TRUE(t.format(std::string(1000, 'x').c_str()).isEmpty());
}

TEST(STime, NowAndTheMonotonicMilliseconds)
{
    static_assert(std::is_same_v<decltype(STime::getMilliseconds()), int64_t>);
    int64_t before = time(nullptr);
    STime now;
    EXPECT_GE(now.getTime(), before);
    EXPECT_LE(now.getTime(), before + 2);

    auto steady = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(double(STime::getMilliseconds()), double(steady), 1000.0);
}

}  // namespace
