// Tests of the byte-block map: copies in and out, defaults, order and the dump text.
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_UTIL/SString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

SMem bytesOf(const std::string& text)
{
    SMem mem(0);
    mem.append(text.data(), static_cast<int>(text.size()));
    return mem;
}

bool allZero(const SMem& mem)
{
    for (int i = 0; i < mem.getSize(); i++)
        if (mem.getAt(i) != 0)
            return false;
    return true;
}

}

TEST(SMapStringToMemTest, StoresAndHandsOutCopies)
{
    SMapStringToMem map;
    SMem three = bytesOf("abc");
    EXPECT_EQ(map.set("a", three), 1);
    three.setAt(0, 'X');
    EXPECT_EQ(map.getValueAt(0).getSize(), 3);
    EXPECT_EQ(map.getValueAt(0).getAt(0), 'a') << "the map keeps its own copy";

    EXPECT_EQ(map.set("b", bytesOf("B")), 1);
    EXPECT_EQ(map.setAt("a", bytesOf("z")), 0);
    EXPECT_EQ(map.getCount(), 2);
    EXPECT_EQ(map.find("a"), 0) << "a replaced block keeps its place";
    EXPECT_EQ(map.getValueAt(0).getSize(), 1);

    SMem out;
    ASSERT_EQ(out.getSize(), 100);
    EXPECT_EQ(map.lookup("a", out), 1);
    EXPECT_EQ(out.getSize(), 1) << "the caller's block takes the stored size";
    out.setAt(0, 'Q');
    EXPECT_EQ(map.get("a").getAt(0), 'z');
    EXPECT_EQ(map.lookup("A", out), 0) << "keys are case-sensitive";
    EXPECT_EQ(out.getAt(0), 'Q');

    SString key;
    EXPECT_EQ(map.getAt(1, key, out), 1);
    EXPECT_STREQ(key.getBuffer(), "b");
    EXPECT_EQ(map.getAt(2, key, out), 0);

    map.get("a").append("!", 1);
    EXPECT_EQ(map.getValueAt(0).getSize(), 2) << "references reach the stored block";

    map.removeKey("a");
    EXPECT_EQ(map.getCount(), 1);
    EXPECT_STREQ(map.getKeyAt(0).getBuffer(), "b");
    map.removeAll();
    EXPECT_EQ(map.getCount(), 0);
}

TEST(SMapStringToMemTest, MissingKeysAndBadIndexesGiveTheDefaultBlock)
{
    SMapStringToMem map;
    map.set("a", bytesOf("x"));
    SMem& missing = map.getValueAt(7);
    EXPECT_EQ(missing.getSize(), 100);
    EXPECT_TRUE(allZero(missing));
    EXPECT_EQ(map.getKeyAt(7).getLength(), 0);
    EXPECT_EQ(&map.get("nope"), &missing);
    EXPECT_EQ(map.getCount(), 1);

    SMem& added = map.getOrAdd("b");
    EXPECT_EQ(map.getCount(), 2);
    EXPECT_EQ(added.getSize(), 100);
    EXPECT_TRUE(allZero(added));
    EXPECT_EQ(&map.getOrAdd("b"), &added);

    EXPECT_EQ(map.get("c", 1).getSize(), 100);
    EXPECT_EQ(map.getKeyAt(2), SString("c"));
    map.removeAt(9);
    EXPECT_EQ(map.getCount(), 3);
}

TEST(SMapStringToMemTest, ToStringDumpsEachBlock)
{
    SMapStringToMem map;
    map.set("a", bytesOf("AB"));
    std::string line = "0 41 42 " + std::string(14 * 3, ' ') + " AB\r\n";
    EXPECT_EQ(std::string(map.toString("=", "").getBuffer()), "a=" + line);

    map.set("b", bytesOf("AB"));
    EXPECT_EQ(std::string(map.toString("=", ";").getBuffer()), "a=" + line + ";b=" + line);
    EXPECT_EQ(SMapStringToMem().toString("=", ";").getLength(), 0);
}
