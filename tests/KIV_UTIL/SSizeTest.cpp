// Sizes: width-first construction and reading from text.
#include <gtest/gtest.h>

#include "KIV_UTIL/SSize.h"

namespace {

TEST(SSize, WidthFirstAndParse)
{
    SSize s(3, 4);
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.height, 4);

    SString text("3,4");
    SSize parsed;
    parsed.parse(text, ",");
    EXPECT_TRUE(parsed == s);
    EXPECT_STREQ(text.getBuffer(), "3,4");

    parsed.set(4, 3);
    EXPECT_TRUE(parsed != s);
}

}  // namespace
