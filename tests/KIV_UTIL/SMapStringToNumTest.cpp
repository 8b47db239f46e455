// Text-to-number map: zero default and values written with thousands separators.
#include <gtest/gtest.h>

#include <string>

#include "KIV_UTIL/SMapStringToNum.h"

namespace {

TEST(SMapStringToNum, MissingKeysGiveZeroAndToStringGroupsThousands)
{
    SMapStringToNum map;
    EXPECT_EQ(map.get("red"), 0);
    EXPECT_EQ(map.getCount(), 0);
    map.setAt("red", 255);
    map.setAt("white", 16777215);
    map["minus"] = -5000;
    EXPECT_EQ(std::string(map.toString("=", ";")), "red=255;white=16.777.215;minus=-5000");
    int value = 1;
    EXPECT_EQ(map.lookup("white", value), 1);
    EXPECT_EQ(value, 16777215);
    EXPECT_EQ(std::string(map.getKeyAt(2)), "minus");
    EXPECT_EQ(std::string(map.getKeyAt(3)), "");
}

}  // namespace
