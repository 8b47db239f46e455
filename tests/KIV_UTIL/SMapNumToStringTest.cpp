// Number-to-text map: references stay valid while pairs come and go; the capacity rule in pairs.
#include <gtest/gtest.h>

#include <string>

#include "KIV_UTIL/SMapNumToString.h"

namespace {

struct ProbedMap : SMapNumToString {
    int pairSlots() const { return capacity; }
};

TEST(SMapNumToString, ValuesStayPutWhileTheArrayGrowsAndShrinks)
{
    ProbedMap map;
    SString& first = map[3000];
    first = "Öffnen";
    for (int id = 3001; id < 3200; ++id)
        map.setAt(id, "x");
    EXPECT_EQ(map.pairSlots(), 203);
    EXPECT_EQ(std::string(map.get(3000)), "Öffnen");
    EXPECT_EQ(&map.get(3000), &first);

    while (map.getCount() > 1)
        map.removeKey(map.getKeyAt(map.getCount() - 1));
    EXPECT_EQ(map.pairSlots(), 103);
    EXPECT_EQ(map.getKeyAt(0), 3000);
    EXPECT_EQ(map.getKeyAt(1), 0);
    EXPECT_EQ(std::string(map.get(42)), "");
}

}  // namespace
