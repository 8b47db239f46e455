// Drawing with device-context semantics into off-screen bitmaps: pixels, mapping, text and blits.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/Gdi.h"

namespace {

constexpr COLORREF white = 0xFFFFFF;
constexpr COLORREF black = 0x000000;
constexpr COLORREF red = 0x0000FF;
constexpr COLORREF blue = 0xFF0000;

class GdiTest : public testing::Test {
protected:
    void SetUp() override
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, 100, 80);
        SelectObject(dc, bitmap);
        clear(dc);
    }
    void TearDown() override
    {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    static void clear(HDC target)
    {
        RECT all{0, 0, 100, 80};
        FillRect(target, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
};

TEST_F(GdiTest, FillRectExcludesRightAndBottom)
{
    HBRUSH brush = CreateSolidBrush(red);
    RECT rect{2, 3, 10, 12};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    EXPECT_EQ(GetPixel(dc, 2, 3), red);
    EXPECT_EQ(GetPixel(dc, 9, 11), red);
    EXPECT_EQ(GetPixel(dc, 10, 11), white);
    EXPECT_EQ(GetPixel(dc, 9, 12), white);
    EXPECT_EQ(GetPixel(dc, 1, 3), white);

    RECT hollow{20, 20, 30, 30};
    FillRect(dc, &hollow, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(GetPixel(dc, 25, 25), white);
}

TEST_F(GdiTest, RectangleHasPenOutlineAndBrushInside)
{
    HPEN pen = CreatePen(PS_SOLID, 1, black);
    HBRUSH brush = CreateSolidBrush(blue);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, 0, 0, 20, 20);
    EXPECT_EQ(GetPixel(dc, 0, 0), black);
    EXPECT_EQ(GetPixel(dc, 19, 19), black);
    EXPECT_EQ(GetPixel(dc, 10, 10), blue);
    EXPECT_EQ(GetPixel(dc, 20, 20), white);

    MoveToEx(dc, 0, 40, nullptr);
    LineTo(dc, 50, 40);
    EXPECT_EQ(GetPixel(dc, 25, 40), black);
    EXPECT_EQ(GetPixel(dc, 25, 41), white);

    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(GdiTest, MapModesAndWorldTransformMapPoints)
{
    struct Case {
        int mapMode;
        POINT logical;
        POINT device;
    };
    const Case cases[] = {
        {MM_TEXT, {10, 20}, {10, 20}},
        {MM_LOMETRIC, {254, -254}, {96, 96}},   // one inch right and down at 96 dpi
        {MM_HIMETRIC, {2540, -2540}, {96, 96}},
        {MM_LOENGLISH, {100, -50}, {96, 48}},
        {MM_TWIPS, {1440, -720}, {96, 48}},
    };
    for (const Case& c : cases) {
        SetMapMode(dc, c.mapMode);
        POINT point = c.logical;
        LPtoDP(dc, &point, 1);
        EXPECT_EQ(point.x, c.device.x) << "map mode " << c.mapMode;
        EXPECT_EQ(point.y, c.device.y) << "map mode " << c.mapMode;
        DPtoLP(dc, &point, 1);
        EXPECT_NEAR(point.x, c.logical.x, 2) << "map mode " << c.mapMode;
        EXPECT_NEAR(point.y, c.logical.y, 2) << "map mode " << c.mapMode;
    }

    SetMapMode(dc, MM_TEXT);
    XFORM zoom{2, 0, 0, 2, -10, 0};
    errno = 0;
    EXPECT_FALSE(SetWorldTransform(dc, &zoom)) << "compatible mode has no world transform";
    EXPECT_EQ(errno, EINVAL);
    SetGraphicsMode(dc, GM_ADVANCED);
    ASSERT_TRUE(SetWorldTransform(dc, &zoom));
    SetWindowOrgEx(dc, 0, 5, nullptr);
    POINT point{10, 10};
    LPtoDP(dc, &point, 1);
    EXPECT_EQ(point.x, 10);  // 2 * 10 - 10
    EXPECT_EQ(point.y, 15);  // 2 * 10 - 5

    HBRUSH brush = CreateSolidBrush(red);
    RECT rect{10, 10, 15, 15};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    // Device rectangle (10, 15)-(20, 25); GetPixel takes logical points as well.
    SetGraphicsMode(dc, GM_COMPATIBLE);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(dc, 19, 24), red) << "the fill is scaled with the transform";
    EXPECT_EQ(GetPixel(dc, 20, 24), white);
    EXPECT_EQ(GetPixel(dc, 19, 14), white);
}

TEST_F(GdiTest, SaveAndRestoreBringBackTheAttributes)
{
    SetTextColor(dc, red);
    SetMapMode(dc, MM_LOMETRIC);
    int level = SaveDC(dc);
    SetTextColor(dc, blue);
    SetMapMode(dc, MM_TEXT);
    EXPECT_TRUE(RestoreDC(dc, level));
    EXPECT_EQ(SetTextColor(dc, black), red);
    EXPECT_EQ(GetMapMode(dc), MM_LOMETRIC);
    EXPECT_FALSE(RestoreDC(dc, -1)) << "nothing saved any more";
}

TEST_F(GdiTest, ObjectsAreDeletedOnlyWhenNoContextHoldsThem)
{
    LOGFONT description{};
    description.lfHeight = -12;
    struct Object {
        const char* kind;
        HGDIOBJ handle;
    } objects[] = {{"pen", CreatePen(PS_SOLID, 1, red)},
                   {"brush", CreateSolidBrush(red)},
                   {"font", CreateFontIndirect(&description)},
                   {"bitmap", CreateCompatibleBitmap(dc, 4, 4)}};
    HDC other = CreateCompatibleDC(nullptr);
    for (const Object& object : objects) {
        HGDIOBJ previous = SelectObject(dc, object.handle);
        SelectObject(other, object.handle);
        EXPECT_FALSE(DeleteObject(object.handle)) << object.kind;
        SelectObject(dc, previous);
        EXPECT_FALSE(DeleteObject(object.handle)) << object.kind << ": the other context still holds it";
    }
    DeleteDC(other);
    for (const Object& object : objects)
        EXPECT_TRUE(DeleteObject(object.handle)) << object.kind << ": the deleted context let go of it";
    EXPECT_FALSE(DeleteObject(bitmap)) << "the fixture's context holds its bitmap";
}

TEST_F(GdiTest, SavedStatesHoldTheirObjectsUntilRestored)
{
    HPEN pen = CreatePen(PS_SOLID, 1, red);
    HBRUSH brush = CreateSolidBrush(blue);
    HGDIOBJ stockPen = SelectObject(dc, pen);
    int level = SaveDC(dc);
    SelectObject(dc, stockPen);
    HGDIOBJ stockBrush = SelectObject(dc, brush);
    EXPECT_FALSE(DeleteObject(pen)) << "the saved state holds it";
    ASSERT_TRUE(RestoreDC(dc, level));
    EXPECT_TRUE(DeleteObject(brush)) << "restoring let go of the replaced state's brush";

    MoveToEx(dc, 0, 50, nullptr);
    LineTo(dc, 20, 50);
    EXPECT_EQ(GetPixel(dc, 10, 50), red) << "the refused delete left the pen in use whole";
    EXPECT_EQ(SelectObject(dc, stockPen), pen);
    EXPECT_EQ(SelectObject(dc, stockBrush), stockBrush);
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(GdiTest, TextIsDrawnAndMeasuredInTheSelectedFont)
{
    LOGFONT description{};
    description.lfHeight = -20;
    description.lfWeight = FW_NORMAL;
    HFONT font = CreateFontIndirect(&description);
    HGDIOBJ previousFont = SelectObject(dc, font);
    SetTextColor(dc, black);
    SetBkMode(dc, TRANSPARENT);

    SIZE one, two;
    GetTextExtentPoint32(dc, "W", 1, &one);
    GetTextExtentPoint32(dc, "WW", 2, &two);
    EXPECT_GT(one.cx, 5);
    EXPECT_GT(two.cx, one.cx + 5);
    EXPECT_GE(one.cy, 20);

    TextOut(dc, 5, 5, "Hallo", 5);
    int inked = 0;
    for (int x = 5; x < 5 + 60; ++x)
        for (int y = 5; y < 30; ++y)
            inked += GetPixel(dc, x, y) != white;
    EXPECT_GT(inked, 20);

    RECT narrow{0, 0, 40, 0};
    int single = DrawText(dc, "ein", -1, &narrow, DT_CALCRECT);
    RECT wrapped{0, 0, 40, 0};
    int several = DrawText(dc, "ein langer Satz mit Umbruch", -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(several, 2 * single);

    TEXTMETRIC metrics;
    ASSERT_TRUE(GetTextMetrics(dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
    EXPECT_GT(metrics.tmAveCharWidth, 0);
    EXPECT_GE(metrics.tmMaxCharWidth, metrics.tmAveCharWidth);
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

TEST_F(GdiTest, BlitsCopyAndKeyOutTheTransparentColour)
{
    HDC source = CreateCompatibleDC(dc);
    HBITMAP sourceBitmap = CreateCompatibleBitmap(source, 4, 4);
    SelectObject(source, sourceBitmap);
    HBRUSH green = CreateSolidBrush(0x00FF00);
    RECT all{0, 0, 4, 4};
    FillRect(source, &all, green);
    SetPixel(source, 0, 0, red);

    BitBlt(dc, 10, 10, 4, 4, source, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 10, 10), red);
    EXPECT_EQ(GetPixel(dc, 13, 13), 0x00FF00u);
    EXPECT_EQ(GetPixel(dc, 14, 14), white);

    TransparentBlt(dc, 30, 30, 8, 8, source, 0, 0, 4, 4, 0x00FF00);
    EXPECT_EQ(GetPixel(dc, 30, 30), red) << "stretched twice";
    EXPECT_EQ(GetPixel(dc, 31, 31), red);
    EXPECT_EQ(GetPixel(dc, 35, 35), white) << "the key colour stays transparent";

    BITMAP info;
    ASSERT_EQ(GetObject(sourceBitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 4);
    DeleteObject(green);
    DeleteDC(source);
    DeleteObject(sourceBitmap);
}

}  // namespace
