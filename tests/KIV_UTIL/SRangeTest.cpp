// Ranges: minimum-first construction and reading from text.
#include <gtest/gtest.h>

#include "KIV_UTIL/SRange.h"

namespace {

TEST(SRange, MinFirstAndParse)
{
    SRange r(1, 9);
    EXPECT_EQ(r.min, 1);
    EXPECT_EQ(r.max, 9);

    SString text("-1;;250");
    SRange parsed;
    parsed.parse(text, ";;");
    EXPECT_EQ(parsed.min, -1);
    EXPECT_EQ(parsed.max, 250);
    EXPECT_STREQ(text.getBuffer(), "-1;;250");
}

}  // namespace
