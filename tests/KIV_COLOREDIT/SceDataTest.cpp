// Document defaults, character classes, the brace block and the label arrow.
#include "ModelFixture.h"

using SceDataTest = ModelFixture;

TEST(SceData, NewDocument)
{
    SceData data;
    ASSERT_EQ(1, data.lines.getCount());
    EXPECT_EQ(0, data.lines.getAt(0).getLength());
    EXPECT_STREQ("Courier New", data.fontName.getBuffer());
    EXPECT_EQ(10, data.fontSize);
    EXPECT_EQ(400, data.fontWeight);
    EXPECT_EQ(1, data.lineNumbers);
    EXPECT_EQ(nullptr, data.language);
    EXPECT_EQ(0, data.undoList.getCount());
    EXPECT_EQ(0, data.markedBlock.shown);
    EXPECT_EQ(0, data.arrow.shown);
}

TEST(SceData, CharacterClasses)
{
    struct Case {
        unsigned int c;
        int kind;
    } cases[] = {{0xDF, 'A'}, {0xC4, 'A'}, {'7', 'A'}, {'_', 'A'}, {'\t', ' '}, {'\n', ' '},
                 {' ', ' '},  {'#', 0xA7}, {'(', 0xA7}, {0xE9, 0xA7}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, SceData::getCharClass(c.c)) << c.c;
}

TEST(SceMarkedBlock, OrdersEndsAndContains)
{
    SceMarkedBlock block;
    block.set(5, 3, 2, 7);
    EXPECT_EQ(2, block.startRow);
    EXPECT_EQ(7, block.startColumn);
    EXPECT_EQ(5, block.endRow);
    EXPECT_EQ(3, block.endColumn);
    struct Case {
        int row, column, inBlock, inPoints;
    } cases[] = {{3, 0, 1, 0}, {5, 3, 1, 1}, {2, 7, 1, 1}, {2, 6, 0, 0}, {5, 4, 0, 0}};
    for (const auto& c : cases) {
        block.twoPointsOnly = 0;
        EXPECT_EQ(c.inBlock, block.contains(c.row, c.column));
        block.twoPointsOnly = 1;
        EXPECT_EQ(c.inPoints, block.contains(c.row, c.column));
    }
}

TEST_F(SceDataTest, ArrowRepaintsOnlyOnChange)
{
    SceArrow& arrow = data.arrow;
    arrow.show(SPoint(30, -40), SPoint(0, -100));
    ASSERT_EQ(1u, view.rects.size());
    EXPECT_EQ(50, view.rects[0].x);
    EXPECT_EQ(40, view.rects[0].y);
    EXPECT_EQ(35, view.rects[0].width);
    EXPECT_EQ(63, view.rects[0].height);
    arrow.show(SPoint(30, -40), SPoint(0, -100));
    EXPECT_EQ(1u, view.rects.size());
    arrow.show(SPoint(30, -40), SPoint(0, -120));
    EXPECT_EQ(3u, view.rects.size());
    SPoint from, to;
    EXPECT_EQ(1, arrow.getLine(from, to));
    EXPECT_EQ(80, from.x);
    EXPECT_EQ(50, to.x);
    arrow.hide(0);
    EXPECT_EQ(0, arrow.shown);
    EXPECT_EQ(3u, view.rects.size());
    arrow.show(SPoint(1, 1), SPoint(2, 2));
    arrow.hide(1);
    EXPECT_EQ(5u, view.rects.size());
}
