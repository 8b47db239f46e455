// Text-to-text map: pairs in insertion order, defaults, key=value texts and placeholder filling.
#include <gtest/gtest.h>

#include <string>

#include "KIV_UTIL/SMapStringToString.h"

namespace {

struct ProbedMap : SMapStringToString {
    int pairSlots() const { return capacity; }
};

std::string text(const SString& s)
{
    return std::string(s.getBuffer(), s.getLength());
}

std::string pairs(SMapStringToString& map)
{
    return text(map.toString("=", ";"));
}

TEST(SMapStringToString, PairsKeepTheirOrderAndMissingKeysGiveDefaults)
{
    ProbedMap map;
    EXPECT_EQ(map.pairSlots(), 0);
    EXPECT_EQ(map.setAt("a", "1"), 1);
    EXPECT_EQ(map.pairSlots(), 102);
    EXPECT_EQ(map.set("Key", "x"), 1);
    EXPECT_EQ(map.setAt("key", "y"), 1);
    EXPECT_EQ(map.setAt("a", "2"), 0);
    EXPECT_EQ(pairs(map), "a=2;Key=x;key=y");

    EXPECT_EQ(text(map.get("x")), "");
    EXPECT_EQ(map.getCount(), 3);
    SString& added = map.get("x", 1);
    added = "v";
    EXPECT_EQ(text(map["y"]), "");
    EXPECT_EQ(pairs(map), "a=2;Key=x;key=y;x=v;y=");

    SString key = "unchanged";
    SString value = "unchanged";
    EXPECT_EQ(map.getAt(9, key, value), 0);
    EXPECT_EQ(text(key), "unchanged");
    EXPECT_EQ(map.lookup("zz", value), 0);
    EXPECT_EQ(map.lookup("Key", value), 1);
    EXPECT_EQ(text(value), "x");
    EXPECT_EQ(text(map.getKeyAt(9)), "");
    EXPECT_EQ(text(map.getValueAt(-1)), "");
    EXPECT_EQ(map.getAt(3, key, value), 1);
    EXPECT_EQ(text(key) + text(value), "xv");

    map.removeKey("Key");
    map.removeAt(7);
    EXPECT_EQ(map.find("key"), 1);
    EXPECT_EQ(pairs(map), "a=2;key=y;x=v;y=");
    map.removeAll();
    EXPECT_EQ(map.getCount(), 0);
}

TEST(SMapStringToString, ParseReadsPairsAndRejectsEmptyEntries)
{
    struct Case {
        const char* text;
        int result;
        const char* stored;
    };
    const Case cases[] = {
        {"a=1;b=2", 2, "a=1;b=2"},
        {"a=1;b=2;", 2, "a=1;b=2"},
        {"", 0, ""},
        {"a;b=2", -1, ""},
        {"a=1;;b=2", -1, "a=1"},
        {"k=x=y;k=z", 2, "k=z"},
        {"a=1;b", -1, "a=1"},
        {"=;", 1, "="},
    };
    for (const Case& c : cases) {
        SMapStringToString map;
        map.setAt("old", "1");
        EXPECT_EQ(map.parse(c.text, ";", "=", 1), c.result) << c.text;
        EXPECT_EQ(pairs(map), c.stored) << c.text;
    }

    SMapStringToString map;
    map.setAt("a", "1");
    map.setAt("b", "2");
    SMapStringToString copy;
    EXPECT_EQ(copy.parse(map.toString(" = ", "\r\n"), "\r\n", " = ", 0), 2);
    EXPECT_EQ(pairs(copy), "a=1;b=2");
}

TEST(SMapStringToString, SubstituteFillsEachPlaceholderOnceWithTheValueAsItIs)
{
    SMapStringToString map;
    // Each value holds the placeholder of a later pair.
    map.setAt("OPT", "*DIR*");
    map.setAt("DIR", "/src/*FILETITEL*");
    map.setAt("FILETITEL", "main");
    EXPECT_EQ(text(map.substitute("avr-gcc *DIR*/*FILETITEL*.c -o *FILETITEL*.elf *OPT* *NONE* *", "*", "*")),
              "avr-gcc /src/*FILETITEL*/main.c -o main.elf *DIR* *NONE* *");
    EXPECT_EQ(text(map.substitute("a**FILETITEL*", "*", "*")), "a*main");
    EXPECT_EQ(text(map.substitute("{{DIR}}-{{OPT}}", "{{", "}}")), "/src/*FILETITEL*-*DIR*");
    EXPECT_EQ(text(map.substitute("FILETITEL", "", "")), "main");
    EXPECT_EQ(text(map.substitute("", "%", "%")), "");
}

}  // namespace
