// Points: arithmetic, comparison and reading from text.
#include <gtest/gtest.h>

#include "KIV_UTIL/SPoint.h"

namespace {

TEST(SPoint, ArithmeticAndComparison)
{
    SPoint a(3, 4), b(1, 7);
    EXPECT_TRUE(a + b == SPoint(4, 11));
    EXPECT_TRUE(a - b == SPoint(2, -3));
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a != SPoint(3, 4));
}

TEST(SPoint, Parse)
{
    SPoint p(9, 9);
    p.parse("12;-3;7", ";");
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, -3);
    p.parse("5", ";");
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 0);
}

}  // namespace
