// Colour texts to colour values and back: names in both languages, "#rrggbb", "r,g,b".
#include <gtest/gtest.h>

#include "gui/SColorMap.h"

// Checks a colour table in both directions: a matching text gives a value with red in the low
// byte, an unmatched one gives -1, and the table fills itself at the first lookup, not at
// construction.
TEST(SColorMapTest, ColourTextsGiveWindowsColourValues)
{
    struct Case {
        const char* text;
        // Each component keeps only its low byte, so 300 gives 300 - 256 = 44 = 0x2C. Missing
        // components count as zero: "12" is red 12 alone.
        int colour;
    } cases[] = {
        {"rot", 0x0000FF},     {"red", 0x0000FF},      {"Red", -1},          {"re", -1},
        {"grün", 0x008000},    {"weis", 0xFFFFFF},     {"weiß", -1},         {"cyan", 0xFFFF00},
        {"navy", 0x800000},    {"", -1},               {"red,blue", -1},     {"#FF0000", 0x0000FF},
        {"#0000ff", 0xFF0000}, {"255,0,0", 0x0000FF},  {"300,0,0", 0x00002C}, {"12", 0x00000C},
        {"1,2,3", 0x030201},
    };
    SColorMap map;
    for (const Case& c : cases)
        EXPECT_EQ(map.getColor(c.text), c.colour) << c.text;
}

TEST(SColorMapTest, HtmlFormRoundTrips)
{
    EXPECT_STREQ(SColorMap::toHtml(0x0000FF), "#FF0000");
    EXPECT_STREQ(SColorMap::toHtml(0x123456), "#563412");
    SColorMap map;
    EXPECT_EQ(map.getColor(SColorMap::toHtml(0xA1B2C3)), 0xA1B2C3);
}

TEST(SColorMapTest, TableIsFilledOnceInItsOrder)
{
    SColorMap map;
    EXPECT_EQ(map.getCount(), 0);
    map.getColor("blau");
    ASSERT_EQ(map.getCount(), 16);
    EXPECT_STREQ(map.getKeyAt(0), "schwarz,black");
    EXPECT_STREQ(map.getKeyAt(15), "weis,white");

    map.setAt("pink", 0xCBC0FF);
    EXPECT_EQ(map.getColor("pink"), 0xCBC0FF);
    EXPECT_EQ(map.getCount(), 17);
    // Filling again starts from the built-in entries, so what setAt added is gone.
    map.fillTable();
    EXPECT_EQ(map.getColor("pink"), -1);
}
