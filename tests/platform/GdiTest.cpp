// Drawing with device-context semantics into off-screen bitmaps: pixels, mapping, text and blits.
#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <gio/gio.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DeviceContext.h"
#include "platform/Gdi.h"
#include "platform/ImageList.h"

namespace {

// COLORREF keeps blue in the high byte and red in the low one (0x00BBGGRR), so 0x0000FF is red and
// 0xFF0000 is blue.
constexpr COLORREF white = 0xFFFFFF;
constexpr COLORREF black = 0x000000;
constexpr COLORREF red = 0x0000FF;
constexpr COLORREF blue = 0xFF0000;

// Gives each test a new memory context with a white 100 x 80 bitmap selected into it. Since gtest
// builds a fixture object per test, attributes a test leaves set on dc end with that test.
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
        // The context goes first, because DeleteObject refuses a bitmap that a context still
        // holds.
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Works in logical coordinates with a fixed size: the target needs a 100 x 80 bitmap and a
    // plain MM_TEXT mapping, or part of it stays uncleared.
    static void clear(HDC target)
    {
        RECT all{0, 0, 100, 80};
        FillRect(target, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // The smallest rectangle holding every pixel that is not white (right and bottom excluded);
    // the bitmap is cleared afterwards.
    RECT inkedBox(HDC target, RECT area = RECT{0, 0, 100, 80})
    {
        // Starts inside out so that the first inked pixel sets all four sides: a single pixel at
        // (5, 7) gives {5, 7, 6, 8}. With no ink the start value comes back unchanged, and tests
        // compare against it to show that nothing was drawn.
        RECT box{1000, 1000, -1, -1};
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (GetPixel(target, x, y) != white)
                    box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                               std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
            }
        }
        // Wipes the whole bitmap even when only a part was searched, so the next drawing is
        // measured alone. A test that still needs the pixels must read them before calling this.
        clear(target);
        return box;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
};

// Uses EXPECT for each side, so one failure reports all the sides that are off.
void expectBox(const RECT& box, const RECT& expected, const char* what)
{
    EXPECT_EQ(box.left, expected.left) << what;
    EXPECT_EQ(box.top, expected.top) << what;
    EXPECT_EQ(box.right, expected.right) << what;
    EXPECT_EQ(box.bottom, expected.bottom) << what;
}

TEST_F(GdiTest, FillRectExcludesRightAndBottom)
{
    HBRUSH brush = CreateSolidBrush(red);
    // Covers columns 2 to 9 and rows 3 to 11. The probes below sit just inside and just outside
    // those edges.
    RECT rect{2, 3, 10, 12};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    EXPECT_EQ(GetPixel(dc, 2, 3), red);
    EXPECT_EQ(GetPixel(dc, 9, 11), red);
    EXPECT_EQ(GetPixel(dc, 10, 11), white);
    EXPECT_EQ(GetPixel(dc, 9, 12), white);
    EXPECT_EQ(GetPixel(dc, 1, 3), white);

    // The null brush paints nothing, so the middle of this rectangle must keep its white.
    RECT hollow{20, 20, 30, 30};
    FillRect(dc, &hollow, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(GetPixel(dc, 25, 25), white);
}

TEST_F(GdiTest, RectangleHasPenOutlineAndBrushInside)
{
    HPEN pen = CreatePen(PS_SOLID, 1, black);
    HBRUSH brush = CreateSolidBrush(blue);
    // The former pen and brush are kept so they can be selected again at the end; without that the
    // DeleteObject calls there would be refused.
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // The outline takes columns and rows 0 and 19, the brush fills 1 to 18, and 20 is already
    // outside.
    Rectangle(dc, 0, 0, 20, 20);
    EXPECT_EQ(GetPixel(dc, 0, 0), black);
    EXPECT_EQ(GetPixel(dc, 19, 19), black);
    EXPECT_EQ(GetPixel(dc, 10, 10), blue);
    EXPECT_EQ(GetPixel(dc, 20, 20), white);

    // LineTo starts at the current position, which MoveToEx sets. A pen one pixel wide inks row 40
    // and leaves row 41 alone.
    MoveToEx(dc, 0, 40, nullptr);
    LineTo(dc, 50, 40);
    EXPECT_EQ(GetPixel(dc, 25, 40), black);
    EXPECT_EQ(GetPixel(dc, 25, 41), white);

    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(GdiTest, ShapesStayInsideTheirRectangleWithAnyPen)
{
    // The closures hold dc by reference and draw with whatever pen and brush are selected when
    // they are called, so one table serves both pen widths.
    struct Case {
        const char* what;
        std::function<void()> draw;
    };
    const Case shapes[] = {
        {"rectangle", [&] { Rectangle(dc, 10, 20, 40, 50); }},
        {"ellipse", [&] { Ellipse(dc, 10, 20, 40, 50); }},
        {"round rectangle", [&] { RoundRect(dc, 10, 20, 40, 50, 12, 12); }},
        {"pie, right half", [&] { Pie(dc, 10, 20, 40, 50, 25, 60, 25, 10); }},
    };
    HBRUSH brush = CreateSolidBrush(blue);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // A stroke centred on the edge would put half of the 4 pixel pen, 2 pixels, outside the
    // rectangle. Asking for the same box at both widths makes the wide pen lie inward.
    for (int width : {1, 4}) {
        HPEN pen = CreatePen(PS_SOLID, width, black);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        for (const Case& shape : shapes) {
            shape.draw();
            // Measuring also clears the bitmap, so no shape adds to the box of the one after it.
            RECT box = inkedBox(dc);
            SCOPED_TRACE(testing::Message() << shape.what << ", pen width " << width);
            // Only a lower bound, because the pie does not reach the left side: it runs
            // counterclockwise from below the centre (25, 35) to above it and so covers the right
            // half, from about x 25. The other three sides are touched by every shape.
            EXPECT_GE(box.left, 10);
            EXPECT_EQ(box.top, 20);
            EXPECT_EQ(box.right, 40);
            EXPECT_EQ(box.bottom, 50);
        }
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

TEST_F(GdiTest, LinesLeaveOutTheirEndPointInEitherDirection)
{
    // The box excludes its right and bottom, while the line excludes its end point. Going from
    // (20, 5) to (10, 5) inks columns 20 down to 11, which makes the box {11, 5, 21, 6}.
    struct Case {
        POINT from, to;
        RECT pixels;
    } cases[] = {
        {{10, 5}, {20, 5}, {10, 5, 20, 6}},
        {{20, 5}, {10, 5}, {11, 5, 21, 6}},
        {{5, 10}, {5, 20}, {5, 10, 6, 20}},
        {{5, 20}, {5, 10}, {5, 11, 6, 21}},
    };
    for (const Case& c : cases) {
        MoveToEx(dc, c.from.x, c.from.y, nullptr);
        LineTo(dc, c.to.x, c.to.y);
        expectBox(inkedBox(dc), c.pixels, "line");
    }
}

TEST_F(GdiTest, ContextOnAnOffsetTargetDrawsAtItsOrigin)
{
    // A child window's draw context arrives translated to the child's place in its top level.
    cairo_t* cairo = cairo_create(bitmap->surface.get());
    // The translation has to be in place before the context is created, since the context takes
    // its origin from the cairo state it is given.
    cairo_translate(cairo, 30, 20);
    HDC child = platform::createContextFor(cairo);
    // The local reference is dropped at once, so the child context must hold one of its own for
    // the drawing that follows.
    cairo_destroy(cairo);

    Rectangle(child, 0, 0, 10, 10);
    EXPECT_EQ(GetPixel(child, 0, 0), black) << "GetPixel takes the child's own coordinates";
    // Read through dc, which counts from the bitmap's corner: the child's (0, 0)-(10, 10) shifted
    // by (30, 20) is (30, 20)-(40, 30).
    expectBox(inkedBox(dc), RECT{30, 20, 40, 30}, "rectangle");

    // Without a background the box measures the glyphs alone. The length -1 in the calls below
    // means the text runs to its terminating zero.
    SetBkMode(child, TRANSPARENT);
    TextOut(child, 0, 0, "Hallo", -1);
    RECT text = inkedBox(dc);
    EXPECT_GE(text.left, 30);
    EXPECT_GE(text.top, 20);

    RECT rect{0, 0, 40, 30};
    DrawText(child, "Hallo", -1, &rect, DT_SINGLELINE);
    text = inkedBox(dc);
    EXPECT_GE(text.left, 30);
    EXPECT_GE(text.top, 20);
    platform::deleteContext(child);
}

TEST_F(GdiTest, MapModesAndWorldTransformMapPoints)
{
    // In the metric and English modes y grows upward, hence the negative logical values for points
    // further down. MM_LOENGLISH counts hundredths of an inch, so 100 gives 96 pixels and -50
    // gives 48; MM_TWIPS counts 1440 to the inch, so -720 is half an inch, 48 pixels.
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
        // The way back goes through whole device pixels and may round, so a difference of 2
        // logical units is accepted.
        EXPECT_NEAR(point.x, c.logical.x, 2) << "map mode " << c.mapMode;
        EXPECT_NEAR(point.y, c.logical.y, 2) << "map mode " << c.mapMode;
    }

    SetMapMode(dc, MM_TEXT);
    // Maps x to 2x - 10 and y to 2y.
    XFORM zoom{2, 0, 0, 2, -10, 0};
    // Reset first, so that the EINVAL checked below can only come from the refused call.
    errno = 0;
    EXPECT_FALSE(SetWorldTransform(dc, &zoom)) << "compatible mode has no world transform";
    EXPECT_EQ(errno, EINVAL);
    SetGraphicsMode(dc, GM_ADVANCED);
    ASSERT_TRUE(SetWorldTransform(dc, &zoom));
    // The window origin is subtracted after the world transform. For y 10 that gives 2 * 10 - 5 =
    // 15; the other order would give 2 * (10 - 5) = 10, so the point below tells the two apart.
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
    // Both attributes are changed after the save, so the checks can tell restored values from ones
    // that were just left alone.
    int level = SaveDC(dc);
    SetTextColor(dc, blue);
    SetMapMode(dc, MM_TEXT);
    EXPECT_TRUE(RestoreDC(dc, level));
    // SetTextColor returns the colour it replaces, which here serves to read the restored one.
    EXPECT_EQ(SetTextColor(dc, black), red);
    EXPECT_EQ(GetMapMode(dc), MM_LOMETRIC);
    // -1 asks for the most recently saved state. The restore above took the only one off the
    // stack, so this must fail.
    EXPECT_FALSE(RestoreDC(dc, -1)) << "nothing saved any more";
}

TEST_F(GdiTest, ObjectsAreDeletedOnlyWhenNoContextHoldsThem)
{
    LOGFONT description{};
    // A negative height asks for the height of the characters, a positive one for that of the
    // whole cell.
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
        // For the bitmap entry this takes the fixture's own bitmap out of dc for a moment;
        // selecting previous again puts it back, which the last check of the test relies on.
        HGDIOBJ previous = SelectObject(dc, object.handle);
        // What this replaces is not kept, since the whole context is deleted later rather than
        // restored.
        SelectObject(other, object.handle);
        EXPECT_FALSE(DeleteObject(object.handle)) << object.kind;
        SelectObject(dc, previous);
        EXPECT_FALSE(DeleteObject(object.handle)) << object.kind << ": the other context still holds it";
    }
    // Deleting the context has to release the four objects still selected into it, or none of the
    // deletes below could succeed.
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
    // From here only the saved state refers to the pen, so the refused delete below shows that
    // saved states count as holders too.
    SelectObject(dc, stockPen);
    HGDIOBJ stockBrush = SelectObject(dc, brush);
    EXPECT_FALSE(DeleteObject(pen)) << "the saved state holds it";
    // The pen becomes current again and the stock brush replaces the blue one, which then has no
    // holder left and can be deleted.
    ASSERT_TRUE(RestoreDC(dc, level));
    EXPECT_TRUE(DeleteObject(brush)) << "restoring let go of the replaced state's brush";

    MoveToEx(dc, 0, 50, nullptr);
    LineTo(dc, 20, 50);
    EXPECT_EQ(GetPixel(dc, 10, 50), red) << "the refused delete left the pen in use whole";
    // SelectObject returns the object it replaces, so these two calls check what the restore
    // selected and also free the pen for its delete.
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
    // The cell includes room above and below the letters, so it is at least as high as the 20
    // asked for.
    EXPECT_GE(one.cy, 20);

    TextOut(dc, 5, 5, "Hallo", 5);
    // Counts each pixel that is not pure white, so the grey edges of smoothed glyphs count as
    // well.
    int inked = 0;
    for (int x = 5; x < 5 + 60; ++x)
        for (int y = 5; y < 30; ++y)
            inked += GetPixel(dc, x, y) != white;
    EXPECT_GT(inked, 20);

    // DT_CALCRECT measures without drawing. The width of 40 is where lines wrap; the height of 0
    // is no limit on the result.
    RECT narrow{0, 0, 40, 0};
    int single = DrawText(dc, "ein", -1, &narrow, DT_CALCRECT);
    RECT wrapped{0, 0, 40, 0};
    int several = DrawText(dc, "ein langer Satz mit Umbruch", -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
    // More than twice the height of one line means that the sentence took at least three lines.
    EXPECT_GT(several, 2 * single);

    TEXTMETRIC metrics;
    ASSERT_TRUE(GetTextMetrics(dc, &metrics));
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
    EXPECT_GT(metrics.tmAveCharWidth, 0);
    EXPECT_GE(metrics.tmMaxCharWidth, metrics.tmAveCharWidth);
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

// Every pixel of the two contexts' bitmaps (100 x 80) as a list, for comparing drawings.
std::vector<COLORREF> pixelsOf(HDC target)
{
    // Row by row, so pixel (x, y) is entry y * 100 + x: a difference reported at entry 3012 is at
    // (12, 30).
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            pixels.push_back(GetPixel(target, x, y));
    return pixels;
}

TEST_F(GdiTest, ShortTextsFromTheGlyphCacheLookAsLaidOut)
{
    // The same texts drawn once through TextOut (cached glyphs from the second call on) and once
    // through DrawText (a full layout each time) must give the same pixels, colours included.
    HDC other = CreateCompatibleDC(nullptr);
    HBITMAP otherBitmap = CreateCompatibleBitmap(other, 100, 80);
    SelectObject(other, otherBitmap);
    LOGFONT description{};
    description.lfHeight = -15;
    HFONT font = CreateFontIndirect(&description);
    // Both contexts get the same font and colours, so any difference in the pixels comes from the
    // way the text was drawn.
    for (HDC target : {dc, other}) {
        clear(target);
        SelectObject(target, font);
        SetTextColor(target, blue);
        SetBkColor(target, 0x00FFFF);
    }
    // "A" comes twice to reach the cached glyph. The others bring letters of several bytes, a
    // trailing space and a byte that is not valid UTF-8.
    const char* texts[] = {"A", "g", "ä", "7F ", "A", "€", "\xff"};
    int x = 2;
    for (const char* text : texts) {
        TextOut(dc, x, 30, text, -1);
        // Starts at the point given to TextOut. DT_NOCLIP keeps the rectangle from cutting a glyph
        // that TextOut would draw whole.
        RECT at{x, 30, x + 40, 60};
        DrawText(other, text, -1, &at, DT_NOCLIP | DT_SINGLELINE);
        x += 13;
    }
    // Compared before inkedBox, which clears dc.
    EXPECT_EQ(pixelsOf(dc), pixelsOf(other));
    // Two empty bitmaps would be equal as well; a left side of 1000 is what inkedBox returns when
    // it finds no ink.
    EXPECT_NE(inkedBox(dc).left, 1000) << "something must have been drawn";
    // The stock font takes the place of the created one in both contexts, so that it can be
    // deleted. The second bitmap is released by deleting its context.
    SelectObject(other, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteDC(other);
    DeleteObject(otherBitmap);
    DeleteObject(font);
}

TEST_F(GdiTest, OpaqueTextOverwritesWhateverWasDrawnOnItsCell)
{
    // Each case draws on a cell filled in the text's background colour; inside the box of the
    // text drawn last nothing drawn before may show through.
    HDC reference = CreateCompatibleDC(nullptr);
    HBITMAP referenceBitmap = CreateCompatibleBitmap(reference, 100, 80);
    SelectObject(reference, referenceBitmap);
    HBRUSH yellow = CreateSolidBrush(0x00FFFF);
    RECT cell{10, 10, 40, 40};
    // What is drawn in the cell before the "i". The first entry draws nothing and is the plain
    // comparison; the wider "W" and the line reach under the later text.
    const std::function<void(HDC)> before[] = {
        [](HDC) {},
        [](HDC target) { TextOut(target, 10, 10, "W", 1); },
        [](HDC target) { MoveToEx(target, 10, 20, nullptr); LineTo(target, 40, 20); },
        [&](HDC target) { FillRect(target, &cell, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))); },
    };
    for (HDC target : {dc, reference}) {
        SetBkColor(target, 0x00FFFF);
        SetBkMode(target, OPAQUE);
    }
    for (size_t i = 0; i < std::size(before); ++i) {
        SCOPED_TRACE(i);
        clear(reference);
        FillRect(reference, &cell, yellow);
        TextOut(reference, 10, 10, "i", 1);
        clear(dc);
        FillRect(dc, &cell, yellow);
        before[i](dc);
        TextOut(dc, 10, 10, "i", 1);
        if (i == 3) {
            // A black cell stays black outside the text's own background, which is yellow.
            SIZE size;
            GetTextExtentPoint32(dc, "i", 1, &size);
            // The far corner of the cell, which the background of a single "i" at (10, 10) does
            // not reach.
            EXPECT_EQ(GetPixel(dc, 39, 39), black);
            EXPECT_EQ(GetPixel(dc, 10 + size.cx - 1, 10), 0x00FFFFu);
            continue;
        }
        // Only the measured box of the "i" is compared, since remains of the "W" or the line may
        // rightly show beside it.
        SIZE size;
        GetTextExtentPoint32(dc, "i", 1, &size);
        for (int y = 10; y < 10 + size.cy; ++y)
            for (int x = 10; x < 10 + size.cx; ++x)
                ASSERT_EQ(GetPixel(dc, x, y), GetPixel(reference, x, y)) << x << ", " << y;
    }
    DeleteObject(yellow);
    DeleteDC(reference);
    DeleteObject(referenceBitmap);
}

TEST_F(GdiTest, TextOutsideTheClipIsLeftOutAndTextAcrossItsEdgeIsCut)
{
    cairo_t* cairo = cairo_create(bitmap->surface.get());
    // Leaves columns 20 to 59 and rows 20 to 49 open to drawing.
    cairo_rectangle(cairo, 20, 20, 40, 30);
    cairo_clip(cairo);
    HDC clipped = platform::createContextFor(cairo);
    cairo_destroy(cairo);
    // Text is opaque by default, so its whole cell is painted red and counts as ink. That lets the
    // box below start exactly at the clip's edge, whatever the shape of the letters.
    SetBkColor(clipped, red);
    // Far outside on each side, in the metric mode as an editor draws: nothing at all.
    SetMapMode(clipped, MM_LOMETRIC);
    // In tenths of a millimetre with y upward: 2000 is about 756 pixels above the origin and -5000
    // about 1890 below it. The last two lie as far off to the right and left.
    for (POINT at : {POINT{0, 2000}, POINT{0, -5000}, POINT{5000, -300}, POINT{-2000, -300}})
        TextOut(clipped, at.x, at.y, "W", 1);
    SetMapMode(clipped, MM_TEXT);
    expectBox(inkedBox(dc), RECT{1000, 1000, -1, -1}, "texts outside the clip");
    // Starting above and left of the clip, the text still shows inside it and only there.
    TextOut(clipped, 12, 12, "WWWW", 4);
    TextOut(clipped, 12, 12, "W", 1);
    RECT box = inkedBox(dc);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.top, 20);
    EXPECT_LE(box.right, 60);
    EXPECT_LE(box.bottom, 50);
    platform::deleteContext(clipped);
}

// The contents of every compressed stream of a PDF file.
std::string pdfStreams(const std::string& pdf)
{
    std::string all;
    // The search also hits the tail of "endstream"; the test for "end" just before the match skips
    // those.
    for (size_t at = pdf.find("stream\n"); at != std::string::npos; at = pdf.find("stream\n", at + 1)) {
        size_t start = at + 7, end = pdf.find("endstream", start);
        if (end == std::string::npos || pdf.compare(at > 3 ? at - 3 : 0, 3, "end") == 0)
            continue;
        GZlibDecompressor* inflater = g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB);
        std::vector<char> out(1 << 20);
        gsize read = 0, written = 0;
        // Data that does not inflate as zlib is left out without a message. The output is limited
        // to the buffer of 1 MiB.
        if (g_converter_convert(G_CONVERTER(inflater), pdf.data() + start, end - start, out.data(), out.size(),
                                G_CONVERTER_INPUT_AT_END, &read, &written, nullptr) != G_CONVERTER_ERROR)
            all.append(out.data(), written);
        g_object_unref(inflater);
    }
    return all;
}

TEST_F(GdiTest, PagesOfAnotherResolutionKeepTheMetricSizes)
{
    // An A4 PDF page counts in points (72 per inch): 100 mm must be 283.5 points there, not the
    // 378 a screen's 96 dots per inch would give.
    std::string pdf;
    // Cairo hands over the file in pieces, which are appended to pdf through the closure pointer,
    // so pdf has to outlive the surface.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &pdf, 595.28, 841.89);
    cairo_t* cairo = cairo_create(surface);
    HDC page = platform::createPageContext(cairo, DeviceResolution{72, 72, SIZE{595, 842}, POINT{12, 14}});
    HDC plain = platform::createContextFor(cairo);
    EXPECT_EQ(GetDeviceCaps(plain, LOGPIXELSY), 72) << "a PDF surface counts in points";
    platform::deleteContext(plain);
    // 600 units now span 72 points, one inch. The page context was created before this scale and
    // must still report 72 below.
    cairo_scale(cairo, 72.0 / 600, 72.0 / 600);
    HDC scaled = platform::createContextFor(cairo);
    EXPECT_EQ(GetDeviceCaps(scaled, LOGPIXELSX), 600) << "as a print context at 600 dots per inch";
    platform::deleteContext(scaled);
    cairo_destroy(cairo);
    EXPECT_EQ(GetDeviceCaps(page, LOGPIXELSX), 72);
    EXPECT_EQ(GetDeviceCaps(page, LOGPIXELSY), 72);
    EXPECT_EQ(GetDeviceCaps(page, PHYSICALWIDTH), 595);
    EXPECT_EQ(GetDeviceCaps(page, PHYSICALHEIGHT), 842);
    EXPECT_EQ(GetDeviceCaps(page, PHYSICALOFFSETX), 12);
    EXPECT_EQ(GetDeviceCaps(page, PHYSICALOFFSETY), 14);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96) << "the screen";
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 0);

    // Units are hundredths of a millimetre: the line runs from 10 mm to 110 mm, 100 mm in all.
    SetMapMode(page, MM_HIMETRIC);
    MoveToEx(page, 1000, -2000, nullptr);
    LineTo(page, 11000, -2000);
    platform::deleteContext(page);
    // Finishing writes out the rest of the file; before that pdf is incomplete and cannot be
    // searched.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);

    // The stroke is "x1 y1 m x2 y2 l" in the page's content.
    std::string content = pdfStreams(pdf);
    std::istringstream words(content);
    std::vector<std::string> tokens{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    // PDF operands stand before their operator, so the start's x is two tokens before "m" and the
    // end's x one after it. The assertion guards these offsets.
    auto move = std::find(tokens.begin(), tokens.end(), "m");
    ASSERT_TRUE(move - tokens.begin() >= 2 && tokens.end() - move >= 4 && move[3] == "l") << content;
    double x1 = std::stod(move[-2]), x2 = std::stod(move[1]);
    EXPECT_NEAR(x2 - x1, 100 / 25.4 * 72, 1.0);
    EXPECT_NEAR(x1, 10 / 25.4 * 72, 1.0);
}

TEST_F(GdiTest, DrawTextPlacesLinesAndReportsTheTextBottom)
{
    SetBkMode(dc, TRANSPARENT);
    RECT calc{0, 0, 100, 0};
    const int height = DrawText(dc, "Wg", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    // Asserted, because the cases and the search area below are computed from this height.
    ASSERT_GT(height, 5);
    struct Case {
        UINT format;
        int bottom;  // of the drawn text, from the rectangle's top
    } cases[] = {
        {DT_SINGLELINE, height},
        {DT_SINGLELINE | DT_BOTTOM, 60},
        {DT_SINGLELINE | DT_VCENTER, (60 + height) / 2},
    };
    for (const Case& c : cases) {
        RECT rect{0, 0, 100, 60};
        EXPECT_NEAR(DrawText(dc, "Wg", -1, &rect, c.format), c.bottom, 1) << "format " << c.format;
    }
    clear(dc);

    // Each line is aligned on its own.
    RECT rect{0, 0, 100, 80};
    DrawText(dc, "i\nWWWW", -1, &rect, DT_RIGHT);
    // Stops 2 rows short of the line height to keep ink of the second line out. Aligned as one
    // block, the "i" would stand at the left end of the "WWWW".
    RECT firstLine = inkedBox(dc, RECT{0, 0, 100, height - 2});
    EXPECT_GE(firstLine.left, 90);
}

TEST_F(GdiTest, DegenerateSizesLeaveTheContextUsable)
{
    HDC source = CreateCompatibleDC(dc);
    HBITMAP sourceBitmap = CreateCompatibleBitmap(source, 4, 4);
    SelectObject(source, sourceBitmap);
    // Sizes of zero, a source far larger than its bitmap, a right edge of 4000000000 that does not
    // fit an int, and an ellipse one pixel wide.
    const std::function<void()> calls[] = {
        [&] { TransparentBlt(dc, 5, 5, 0, 10, source, 0, 0, 4, 4, white); },
        [&] { EXPECT_FALSE(TransparentBlt(dc, 0, 0, 10, 10, source, 0, 0, 1 << 20, 1 << 20, white)); },
        [&] { StretchBlt(dc, 5, 5, 10, 0, source, 0, 0, 4, 4, SRCCOPY); },
        [&] { BitBlt(dc, 2000000000, 0, 2000000000, 10, source, 0, 0, SRCCOPY); },
        [&] { Ellipse(dc, 5, 5, 6, 30); },
    };
    HBRUSH brush = CreateSolidBrush(red);
    RECT spot{50, 50, 52, 52};
    for (const auto& call : calls) {
        clear(dc);
        call();
        // A cairo context that has met an error ignores all later drawing, so this fill shows that
        // the call before it left none behind.
        FillRect(dc, &spot, brush);
        EXPECT_EQ(GetPixel(dc, 50, 50), red);
    }
    HIMAGELIST list = ImageList_Create(1 << 20, 1 << 20, ILC_COLOR24, 1, 1);
    EXPECT_EQ(ImageList_Add(list, sourceBitmap, nullptr), -1);
    ImageList_Destroy(list);
    LOGFONT huge{};
    // The lowest int, written as a difference because its digits alone do not fit an int. Its
    // negation overflows, so the size cannot simply be turned positive.
    huge.lfHeight = -2147483647 - 1;
    HFONT font = CreateFontIndirect(&huge);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size;
    EXPECT_TRUE(GetTextExtentPoint32(dc, "a\xff", -1, &size));
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteObject(brush);
    DeleteDC(source);
    DeleteObject(sourceBitmap);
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

    // Each source pixel becomes a block of 2 x 2, so the red one covers (30, 30) to (31, 31). The
    // exact colours asked for leave no room for smoothing between neighbours.
    TransparentBlt(dc, 30, 30, 8, 8, source, 0, 0, 4, 4, 0x00FF00);
    EXPECT_EQ(GetPixel(dc, 30, 30), red) << "stretched twice";
    EXPECT_EQ(GetPixel(dc, 31, 31), red);
    EXPECT_EQ(GetPixel(dc, 35, 35), white) << "the key colour stays transparent";

    // Within one bitmap the source is read as it was before the copy.
    clear(dc);
    // Each column gets its own red value, so a copied pixel shows which column it came from.
    for (int x = 0; x < 10; ++x)
        SetPixel(dc, x, 0, RGB(x, 0, 0));
    // Source and target overlap by 7 columns. Copying in place from left to right would put 0 into
    // column 6, because column 3 would already be overwritten, where 3 is expected.
    BitBlt(dc, 3, 0, 10, 1, dc, 0, 0, SRCCOPY);
    for (int x = 3; x < 13; ++x)
        EXPECT_EQ(GetPixel(dc, x, 0), RGB(x - 3, 0, 0)) << "x " << x;

    BITMAP info;
    ASSERT_EQ(GetObject(sourceBitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 4);
    DeleteObject(green);
    DeleteDC(source);
    DeleteObject(sourceBitmap);
}

}  // namespace
