// Rectangles: edges, corners, y-up spans, moving, fitting, overlap, union and their text form.
#include <gtest/gtest.h>

#include "KIV_UTIL/SRect.h"

namespace {

void expectRect(const SRect& r, int x, int y, int width, int height)
{
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, width);
    EXPECT_EQ(r.height, height);
}

TEST(SRect, EdgesAndWindowsRect)
{
    SRect r(10, 20, 30, 40, 0);
    EXPECT_EQ(r.getRight(), 40);
    EXPECT_EQ(r.getBottom(), 60);
    RECT* w = r.getRECT();
    EXPECT_EQ(w->left, 10);
    EXPECT_EQ(w->top, 20);
    EXPECT_EQ(w->right, 40);
    EXPECT_EQ(w->bottom, 60);

    expectRect(SRect(RECT{5, 6, 15, 26}), 5, 6, 10, 20);

    SRect flagged(10, 20, 30, 40, 1);
    EXPECT_TRUE(flagged == r);
    EXPECT_FALSE(SRect(10, 20, 30, 41, 0) == r);

    SRect copy;
    copy.copyFrom(flagged);
    expectRect(copy, 10, 20, 30, 40);
    EXPECT_EQ(copy.yUp, 1);
}

TEST(SRect, ContainsAllFourEdges)
{
    SRect r(0, 0, 10, 10, 0);
    EXPECT_TRUE(r.contains(SPoint(0, 0)));
    EXPECT_TRUE(r.contains(SPoint(10, 10)));
    EXPECT_TRUE(r.contains(SPoint(10, 0)));
    EXPECT_FALSE(r.contains(SPoint(11, 5)));
    EXPECT_FALSE(r.contains(SPoint(5, -1)));
}

TEST(SRect, SpansTwoCornersAndWindowsRects)
{
    SRect down;
    down.set(SPoint(5, 1), SPoint(2, 7));
    expectRect(down, 2, 1, 3, 6);

    SRect up(0, 0, 0, 0, 1);
    up.set(SPoint(5, 1), SPoint(2, 7));
    expectRect(up, 2, 7, 3, -6);
    EXPECT_EQ(up.getBottom(), 1);
    EXPECT_EQ(up.yUp, 1);

    SRect r;
    r.set(RECT{30, 40, 10, 20}, 1);
    expectRect(r, 30, 40, 20, 20);
    r.set(RECT{30, 40, 10, 20}, 0);
    expectRect(r, 30, 40, -20, -20);
}

TEST(SRect, MoveIntoAdjustsEachAxisOnce)
{
    SRect bounds(0, 0, 100, 100, 0);
    SRect left(-5, 0, 10, 10, 0);
    left.moveInto(bounds, 0);
    expectRect(left, 0, 0, 10, 10);

    SRect corner(95, 95, 10, 10, 0);
    corner.moveInto(bounds, 0);
    expectRect(corner, 90, 90, 10, 10);

    SRect wide(0, 0, 200, 50, 0);
    wide.moveInto(bounds, 1);
    expectRect(wide, 0, 0, 100, 50);

    SRect wideLeft(-10, 0, 200, 50, 0);
    wideLeft.moveInto(bounds, 0);
    expectRect(wideLeft, 0, 0, 200, 50);
}

TEST(SRect, FitIntoKeepsTheAspectRatio)
{
    struct Case {
        unsigned flags;
        int x, y;
    } cases[] = {
        {0x200 | 2, 0, 25},
        {0x400 | 4, 0, 50},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        SRect r(7, 7, 200, 100, 0);
        r.fitInto(SRect(0, 0, 100, 100, 0), c.flags);
        expectRect(r, c.x, c.y, 100, 50);
    }

    SRect tall(0, 0, 50, 100, 0);
    tall.fitInto(SRect(10, 10, 100, 100, 0), 0x200 | 2);
    expectRect(tall, 35, 10, 50, 100);
}

TEST(SRect, Overlap)
{
    struct Case {
        SRect a, b;
        int overlap;
    } cases[] = {
        {SRect(0, 0, 10, 10, 0), SRect(5, 5, 10, 10, 0), 5},
        {SRect(5, 5, 10, 10, 0), SRect(0, 0, 10, 10, 0), 5},
        {SRect(0, 0, 10, 10, 0), SRect(10, 0, 5, 5, 0), 0},
        {SRect(0, 0, 10, 10, 0), SRect(20, 0, 5, 5, 0), 0},
        {SRect(0, 0, 10, 10, 0), SRect(2, 8, 3, 10, 0), 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.getOverlap(c.b), c.overlap) << c.a.toString(",") << " / " << c.b.toString(",");
}

TEST(SRect, UniteSpansBoth)
{
    expectRect(SRect(0, 0, 10, 10, 0).unite(SRect(20, 5, 5, 30, 0)), 0, 0, 25, 35);

    SRect up = SRect(0, 10, 10, -10, 1).unite(SRect(20, 40, 5, -5, 0));
    expectRect(up, 0, 40, 25, 40);
    EXPECT_EQ(up.yUp, 1);
}

TEST(SRect, TextForm)
{
    SRect r(0, 0, 0, 0, 1);
    r.parse("1,2,3,4", ",");
    expectRect(r, 1, 2, 3, 4);
    EXPECT_EQ(r.yUp, 1);
    EXPECT_STREQ(r.toString(",").getBuffer(), "1,2,3,4");

    r.parse("-5; 6", "; ");
    expectRect(r, -5, 6, 0, 0);
    EXPECT_STREQ(r.toString(" | ").getBuffer(), "-5 | 6 | 0 | 0");
}

TEST(SRect, SizeLimits)
{
    SRect r(1, 2, 30, 40, 0);
    r.setMaxSize(SSize(20, 50));
    expectRect(r, 1, 2, 20, 40);
    r.setMinSize(SSize(25, 10));
    expectRect(r, 1, 2, 25, 40);
    EXPECT_TRUE(r.getSize() == SSize(25, 40));
    r.setSize(SSize(3, 4));
    expectRect(r, 1, 2, 3, 4);
}

}  // namespace
