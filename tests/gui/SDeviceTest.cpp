// The drawing device on off-screen bitmaps: objects, colours, fonts, text, mapping, buffering, misuse log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "gui/GuiFixture.h"
#include "gui/SDevice.h"
#include "gui/SImage.h"
#include "gui/SImagePaintDevice.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"

namespace {

constexpr int white = 0xFFFFFF;
constexpr int black = 0x000000;
constexpr int red = 0x0000FF;
constexpr int blue = 0xFF0000;
constexpr int green = 0x00FF00;

// The search resumes one character after each hit, so overlapping matches would be counted too.
int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A white off-screen bitmap selected into a memory DC.
struct Canvas {
    Canvas(int width = 100, int height = 80) : width(width), height(height)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        previous = SelectObject(dc, bitmap);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
    }
    ~Canvas()
    {
        // The bitmap has to leave the DC before it is deleted: GDI does not delete a bitmap that
        // is still selected.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // The bounding box of the pixels that are not white, in device pixels.
    RECT inked() const
    {
        // Starts inside out, so the first inked pixel sets all four edges. One pixel at (5,7)
        // gives 5,7,5,7: right and bottom are inclusive here, unlike in an ordinary RECT. An
        // all-white canvas keeps right = -1, which lies left of left.
        RECT box{width, height, -1, -1};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (GetPixel(dc, x, y) != static_cast<COLORREF>(white)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x);
                    box.bottom = std::max<LONG>(box.bottom, y);
                }
            }
        }
        return box;
    }
    int width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

COLORREF colour(int value)
{
    return static_cast<COLORREF>(value);
}

// Reads the description back from the font handle, so the tests see what was really created and
// not what was asked for.
LOGFONT fontOf(SDevice& device)
{
    LOGFONT font{};
    GetObject(device.getFont(), sizeof font, &font);
    return font;
}

TEST(SDeviceTest, DrawingOutsidePaintingDrawsNothingAndIsLoggedOncePerOperation)
{
    SDevice device;
    SRect rect(0, 0, 10, 10, 0);
    // The second round repeats every call. The count of 1 checked below holds only if a repeated
    // misuse adds no further log entry.
    for (int round = 0; round < 2; ++round) {
        device.textOut(1, 1, "Text");
        EXPECT_EQ(device.drawText(rect, "Text", ""), 0);
        device.line(0, 0, 5, 5, red);
        device.rectangle(rect, red, blue);
        device.ellipse(rect, red, blue);
        device.roundRect(rect, SSize(3, 3), red, blue);
        device.fillRectangle(rect, red);
        EXPECT_EQ(device.getTextSize("Text"), SSize(0, 0));
        EXPECT_EQ(device.getLineHeight(1), 0);
    }
    std::string log = misuseLog();
    for (const char* operation : {"textOut", "drawText", "line", "rectangle", "ellipse", "roundRect", "fillRectangle",
                                  "getTextSize", "getLineHeight"}) {
        std::string text = std::string("Es wurde ein SDevice::") + operation +
                           "(..) außerhalb von onPaint(..) bzw. ohne vorheriges SDevice::beginPaint(..) verwendet.";
        EXPECT_EQ(occurrences(log, text), 1) << operation;
    }
}

TEST(SDeviceTest, ColoursOfDrawingStayAndMinusTwoKeepsThem)
{
    Canvas canvas;
    SDevice device;
    device.beginPaint(canvas.dc);
    device.rectangle(SRect(0, 0, 20, 20, 0), red, blue);
    // -2 takes over the red outline and blue fill of the rectangle before. The two calls that
    // follow show that the fill colour is shared with fillRectangle and the pen colour with line.
    device.rectangle(SRect(30, 0, 20, 20, 0), -2, -2);
    device.fillRectangle(SRect(60, 0, 10, 10, 0), -2);
    device.line(0, 40, 50, 40, -2);
    device.fillRectangle(SRect(0, 50, 10, 10, 0), -1);
    device.endPaint();

    // x 30 is the left edge of the second rectangle and so its outline; (40,10) is its middle and
    // so its fill.
    EXPECT_EQ(GetPixel(canvas.dc, 30, 0), colour(red));
    EXPECT_EQ(GetPixel(canvas.dc, 40, 10), colour(blue));
    EXPECT_EQ(GetPixel(canvas.dc, 65, 5), colour(blue));
    EXPECT_EQ(GetPixel(canvas.dc, 25, 40), colour(red));
    EXPECT_EQ(GetPixel(canvas.dc, 5, 55), colour(white)) << "-1 is a hollow fill";
    EXPECT_EQ(device.hdc, nullptr);
}

TEST(SDeviceTest, DevicesDrawingInAlternationKeepTheirOwnPens)
{
    Canvas canvas;
    SDevice first, second;
    first.beginPaint(canvas.dc);
    second.beginPaint(canvas.dc);
    // Both devices draw on one DC, so the pen selected there may be the other's. The third stroke
    // is the telling one: first asks for the red it used last, but second has drawn in blue since,
    // so an unchanged colour must not lead it to skip selecting its pen.
    struct Stroke {
        SDevice* device;
        int colour;
    } strokes[] = {{&first, red}, {&second, blue}, {&first, red}, {&second, red}, {&first, green}, {&second, green},
                   {&first, blue}};
    int y = 2;
    for (const Stroke& stroke : strokes) {
        stroke.device->line(0, y, 50, y, stroke.colour);
        EXPECT_EQ(GetPixel(canvas.dc, 25, y), colour(stroke.colour)) << "line at y " << y;
        // Each stroke gets a row of its own, so the sampled pixel cannot show an earlier line.
        y += 4;
    }
    // Ended in the reverse order of the begins, because both devices work on the same DC.
    second.endPaint();
    first.endPaint();
}

TEST(SDeviceTest, FontFollowsItsDescriptionAndTheMapMode)
{
    SDevice device;
    device.setFont("Courier New", 10, 0, 0, 400);
    HFONT courier = device.getFont();
    // An empty name and -2 each keep the present value. The description is therefore the same as
    // before, and the handle must be too.
    device.setFont("", -2, -2, -2, -2);
    EXPECT_EQ(device.getFont(), courier) << "an unchanged description makes no new font";
    device.setFont("Arial", -2, 1, -2, -2);
    LOGFONT font = fontOf(device);
    EXPECT_STREQ(font.lfFaceName, "Arial");
    EXPECT_EQ(font.lfHeight, -10);
    EXPECT_EQ(font.lfUnderline, 1);
    device.setBold(1);
    EXPECT_EQ(fontOf(device).lfWeight, 700);

    // lfFaceName holds 32 bytes with the terminating zero, so 31 are left for the name. The
    // expected text has 30 characters but 31 bytes, as the ä takes two in UTF-8.
    device.setFont("Ein Schriftname der länger ist als einunddreißig Bytes", -2, -2, -2, -2);
    EXPECT_STREQ(fontOf(device).lfFaceName, "Ein Schriftname der länger ist");

    struct Case {
        int mapMode;
        int size;
        // Negative, because lfHeight then means the character height and not the cell height. The
        // metric and English modes convert points to their own unit and cut off the fraction: 10
        // points are 10 / 72 * 254 = 35.28 tenths of a millimetre, so -35, and 10 / 72 * 100 =
        // 13.9 hundredths of an inch, so -13. MM_TEXT and MM_TWIPS take the size as it is.
        LONG height;
    } cases[] = {{MM_LOMETRIC, 10, -35}, {MM_HIMETRIC, 10, -352}, {MM_LOENGLISH, 10, -13},
                 {MM_HIENGLISH, 10, -138}, {MM_TEXT, 10, -10},    {MM_TWIPS, 10, -10}};
    for (const Case& c : cases) {
        // The mode must be set before the font, since the height is worked out for the mode in
        // force when setFont runs.
        device.setMapMode(c.mapMode, -4);
        device.setFont("", c.size, -2, -2, -2);
        EXPECT_EQ(fontOf(device).lfHeight, c.height) << "map mode " << c.mapMode;
    }
}

TEST(SDeviceTest, MapModeChoosesTheGraphicsMode)
{
    // -4 leaves the graphics mode to be chosen from the map mode. A mode named outright wins, as
    // the last call shows: MM_LOMETRIC alone would give GM_ADVANCED.
    SDevice device;
    for (int mode : {MM_TEXT, MM_ISOTROPIC, MM_ANISOTROPIC})
        EXPECT_EQ(device.setMapMode(mode, -4), GM_COMPATIBLE) << mode;
    for (int mode : {MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH, MM_TWIPS})
        EXPECT_EQ(device.setMapMode(mode, -4), GM_ADVANCED) << mode;
    EXPECT_EQ(device.setMapMode(MM_LOMETRIC, GM_COMPATIBLE), GM_COMPATIBLE);
    EXPECT_EQ(device.getGraphicsMode(), GM_COMPATIBLE);
}

TEST(SDeviceTest, DrawTextWithUpwardHeightInMetricModeIsLoggedFlippedAndDrawn)
{
    Canvas canvas;
    SDevice device;
    device.setMapMode(MM_LOMETRIC, -4);
    device.setFont("", 10, -2, -2, -2);
    device.beginPaint(canvas.dc);
    // In MM_LOMETRIC y grows upwards, so a rectangle reaching down from the origin needs a
    // negative height. drawText turns the 200 into -200 in the caller's own rectangle, which is
    // checked below.
    SRect rect(0, 0, 260, 200, 0);
    int height = device.drawText(rect, "Größenänderung ist gut", "");
    device.endPaint();

    EXPECT_GT(height, 0);
    EXPECT_EQ(rect.height, -200);
    RECT ink = canvas.inked();
    EXPECT_GE(ink.top, 0);
    // The rectangle is 200 tenths of a millimetre high; at 96 dpi that is 20 / 25.4 * 96 = 75.6
    // pixels, hence the limit of 76.
    EXPECT_LT(ink.bottom, 76) << "drawn below the top edge, inside the flipped rectangle";
    EXPECT_GT(ink.right, ink.left);
    // The log quotes only the beginning of the drawn text, followed by dots.
    EXPECT_EQ(occurrences(misuseLog(), "mit falschen Vorzeichen in SRect::height verwendet.\r\n\t(Text: "
                                       "'Größenänderung ...')"),
              1);
}

TEST(SDeviceTest, DrawTextFlagsPlaceTheText)
{
    // Each call uses a fresh device, so no font or mode carries over and only the flags can make
    // the results differ.
    auto draw = [](const char* flags, Canvas& canvas) {
        SDevice device;
        device.beginPaint(canvas.dc);
        SRect rect(0, 0, canvas.width, canvas.height, 0);
        device.drawText(rect, "Mitte", flags);
        device.endPaint();
        return canvas.inked();
    };
    Canvas plain, topLeft, centred, right;
    RECT none = draw("", plain);
    RECT tl = draw("tl", topLeft);
    EXPECT_TRUE(none.left == tl.left && none.top == tl.top && none.right == tl.right && none.bottom == tl.bottom);
    EXPECT_LT(none.left, 5);
    EXPECT_LT(none.top, 10);

    RECT middle = draw("hv", centred);
    // The canvas is 100 by 80, so its centre is (50,40). The tolerance is needed because the ink
    // of the letters does not fill their text box evenly.
    EXPECT_NEAR((middle.left + middle.right) / 2.0, 50, 3);
    EXPECT_NEAR((middle.top + middle.bottom) / 2.0, 40, 4);

    RECT atRight = draw("r", right);
    // The last column is 99 and the box edge is inclusive. Without "v" the text must still stay at
    // the top.
    EXPECT_GT(atRight.right, 94);
    EXPECT_LT(atRight.top, 10);
}

TEST(SDeviceTest, ZoomAndOffsetReachTheDrawing)
{
    SDevice device;
    struct ZoomCase {
        float x, y, zoomX, zoomY;
    } zooms[] = {{0, 0, 1, 1}, {-2, -2, 2, 2}, {3, 4294967296.0f, 3, 2}, {4294967296.0f, 0.5f, 3, 0.5f}};
    // The cases build on each other, as all run on one device. 4294967296 leaves its axis alone:
    // in the third case y keeps the 2 set by the second, in the fourth x keeps the 3 set by the
    // third.
    for (const ZoomCase& c : zooms) {
        device.setZoom(c.x, c.y);
        EXPECT_FLOAT_EQ(device.getZoomX(), c.zoomX);
        EXPECT_FLOAT_EQ(device.getZoomY(), c.zoomY);
    }

    device.setZoom(2);
    device.setOffset(5, 3);
    // -2 keeps the x offset at 5, while y changes from 3 to 4.
    device.setOffset(-2, 4);
    EXPECT_EQ(device.getOffsetX(), 5);
    EXPECT_EQ(device.getOffsetY(), 4);
    EXPECT_EQ(device.logicalToDeviceX(10), 5) << "compatible mode: the offset only";

    device.setMapMode(MM_TEXT, GM_ADVANCED);
    // Only in advanced mode does the zoom take part. The x offset is subtracted and the y offset
    // added before zooming: (10 - 5) * 2 = 10 and (10 + 4) * 2 = 28. deviceToLogical must undo
    // exactly this.
    EXPECT_EQ(device.logicalToDeviceX(10), 10);
    EXPECT_EQ(device.logicalToDeviceY(10), 28);
    EXPECT_EQ(device.deviceToLogical(SPoint(10, 28)), SPoint(10, 10));

    Canvas canvas;
    device.setOffset(0, 0);
    device.beginPaint(canvas.dc);
    device.fillRectangle(SRect(0, 0, 10, 10, 0), red);
    // Changed in the middle of painting: the new offset must hold for the next call without
    // another beginPaint.
    device.setOffset(-10, 0);
    device.fillRectangle(SRect(0, 20, 5, 5, 0), blue);
    device.endPaint();
    // Ten units at zoom 2 cover the device pixels 0 to 19, so 19 is the last red one and 20 is
    // white again.
    EXPECT_EQ(GetPixel(canvas.dc, 19, 19), colour(red));
    EXPECT_EQ(GetPixel(canvas.dc, 20, 5), colour(white));
    EXPECT_EQ(GetPixel(canvas.dc, 25, 45), colour(blue)) << "offset -10 at zoom 2 moves by 20 pixels";
    EXPECT_EQ(GetPixel(canvas.dc, 15, 45), colour(white));
}

TEST(SDeviceTest, PieFillsTheWedgeClockwiseAndEqualAnglesDrawOneLine)
{
    Canvas canvas(80, 80);
    SDevice device;
    device.beginPaint(canvas.dc);
    // Angle 0 points up and 90 to the right. Around the centre (40,40) the wedge is thus the upper
    // right quarter, where (55,25) lies; the other two samples lie in the lower left and upper
    // left quarters.
    device.pie(SRect(0, 0, 80, 80, 0), 0, 90, AD_CLOCKWISE, 1, black, blue);
    device.endPaint();
    EXPECT_EQ(GetPixel(canvas.dc, 55, 25), colour(blue));
    EXPECT_EQ(GetPixel(canvas.dc, 25, 55), colour(white));
    EXPECT_EQ(GetPixel(canvas.dc, 25, 25), colour(white));

    Canvas line(80, 80);
    device.beginPaint(line.dc);
    // Equal angles enclose no area, so neither a full disc nor a fill may appear: only the radius
    // from the centre to the right, along y 40.
    device.pie(SRect(0, 0, 80, 80, 0), 90, 90, AD_CLOCKWISE, 1, red, blue);
    device.endPaint();
    EXPECT_EQ(GetPixel(line.dc, 60, 40), colour(red));
    EXPECT_EQ(GetPixel(line.dc, 60, 35), colour(white));
}

TEST(SDeviceTest, SecondBeginPaintIsLoggedAndEndsTheFirst)
{
    Canvas first, second;
    SDevice device;
    device.beginPaint(first.dc);
    device.setMapMode(MM_TEXT, GM_COMPATIBLE);
    device.setOffset(10, 10);
    device.beginPaint(second.dc);
    EXPECT_EQ(device.hdc, second.dc);
    // Mode and offset carry over to the second DC: with the offset of 10 the rectangle at (10,10)
    // lands at (0,0), which is why pixel (2,2) is red.
    device.fillRectangle(SRect(10, 10, 5, 5, 0), red);
    device.endPaint();
    EXPECT_EQ(GetPixel(second.dc, 2, 2), colour(red));
    POINT origin{0, 0};
    // Had the offset stayed in force on the first DC, its logical origin would map to -10.
    LPtoDP(first.dc, &origin, 1);
    EXPECT_EQ(origin.x, 0) << "the first DC got its state back";
    EXPECT_EQ(occurrences(misuseLog(),
                          "Es wurde ein SDevice::beginPaint(..) ohne vorheriges SDevice::endPaint(..) verwendet."),
              1);
}

TEST(SDeviceTest, TextBackgroundFollowsTheBackgroundColourUntilMinusOne)
{
    Canvas canvas(100, 60);
    SDevice device;
    device.setFont("Monospace", 20, -2, -2, -2);
    device.beginPaint(canvas.dc);
    device.setTextColor(red, -2);
    // U+2588 is a full block that fills its character cell, so the pixel in the middle of the cell
    // has the text colour whatever the font's letters look like.
    device.textOut(0, 0, "  \u2588");
    SSize spaces = device.getTextSize("  "), all = device.getTextSize("  \u2588");
    device.setBackgroundColor(blue);
    // From here getBackgroundColor gives -1, yet the text background and the background brush both
    // stay blue, as the spaces and the corner filled below show.
    device.setBackgroundColor(-1);
    device.textOut(0, 30, "  ");
    HBRUSH background = device.getBackgroundBrush();
    RECT corner{90, 0, 100, 10};
    FillRect(canvas.dc, &corner, background);
    device.setPen(green, 1, PS_SOLID);
    // All four points lie on y 55, so the curve runs along that row and has to cross the sampled
    // pixel.
    device.bezier(SPoint(0, 55), SPoint(99, 55), SPoint(30, 55), SPoint(60, 55), 3, -2);
    device.endPaint();

    EXPECT_EQ(GetPixel(canvas.dc, 3, 3), colour(white)) << "the text background starts transparent";
    EXPECT_EQ(GetPixel(canvas.dc, (spaces.width + all.width) / 2, all.height / 2), colour(red))
        << "text in the text colour";
    EXPECT_EQ(GetPixel(canvas.dc, 3, 33), colour(blue)) << "-1 leaves the text background as it was";
    EXPECT_EQ(device.getBackgroundColor(), -1);
    EXPECT_EQ(GetPixel(canvas.dc, 95, 5), colour(blue));
    EXPECT_EQ(GetPixel(canvas.dc, 50, 55), colour(green)) << "bezier with -2 keeps the pen colour";
}

TEST(SDeviceTest, MaxCharSizeWithoutWindowOrDcIsTheFallback)
{
    SDevice device;
    // There is nothing to measure with yet, so a fixed size comes back. Once a DC is there, the
    // size follows the font and its height equals getLineHeight(0).
    EXPECT_EQ(device.getMaxCharSize(), SSize(300, 500));

    Canvas canvas;
    device.setFont("Monospace", 20, -2, -2, -2);
    device.beginPaint(canvas.dc);
    SSize size = device.getMaxCharSize();
    EXPECT_GT(size.height, 15);
    EXPECT_GT(size.width, 5);
    EXPECT_EQ(device.getLineHeight(0), size.height);
    device.endPaint();
}

TEST(SDeviceTest, NoFlickerPaintsIntoAClientSizedBitmapErasedInTheEraseColour)
{
    ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
    HWND window = plainWindow("DEVICE_TEST_WINDOW", "", 60, 40);
    ASSERT_NE(window, nullptr);
    RECT client;
    GetClientRect(window, &client);

    SDevice device;
    device.window = window;
    device.noFlicker = 1;
    device.setBackgroundColor(green);
    device.setFillColor(blue);
    // No DC is passed, so the device works from its window. While painting, hdc is the bitmap's DC
    // and noFlicker_realHDC the one the result is meant for.
    device.beginPaint(nullptr);
    ASSERT_NE(device.noFlickerHBitmap, nullptr);
    EXPECT_NE(device.hdc, device.noFlicker_realHDC);
    // The bitmap was just erased in green. -2 must still find the blue set before beginPaint.
    device.fillRectangle(SRect(10, 0, 2, 2, 0), -2);
    EXPECT_EQ(GetPixel(device.hdc, 10, 0), colour(blue)) << "erasing leaves the fill colour alone";
    device.fillRectangle(SRect(0, 0, 4, 4, 0), red);
    EXPECT_EQ(GetPixel(device.hdc, 1, 1), colour(red));
    // The last pixel of the client area is erased, and the one diagonally beyond it does not
    // exist: the bitmap is neither smaller nor larger than the client area.
    EXPECT_EQ(GetPixel(device.hdc, client.right - 1, client.bottom - 1), colour(green));
    EXPECT_EQ(GetPixel(device.hdc, client.right, client.bottom), CLR_INVALID) << "the bitmap has the client's size";
    device.endPaint();
    EXPECT_EQ(device.hdc, nullptr);
    EXPECT_EQ(device.noFlickerHBitmap, nullptr);
    EXPECT_EQ(device.noFlicker_realHDC, nullptr);
    DestroyWindow(window);
}

TEST(SImagePaintDeviceTest, DrawsIntoTheImageBitmapWhileItLives)
{
    char folder[] = "/tmp/imagedeviceXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/bild.png";
    {
        Canvas source(20, 10);
        ASSERT_TRUE(platform::saveBitmapPng(source.bitmap, path.c_str()));
    }
    // Answers a message box at once, so that a failing load cannot leave the test waiting for a
    // click.
    setMessageBoxPresenter([](const MessageBoxRequest&) { return IDOK; });
    SImage image;
    ASSERT_TRUE(image.load(path.c_str(), 0, 0, 1));
    setMessageBoxPresenter(nullptr);
    {
        // Ready to draw from construction on, without beginPaint; calling it all the same is the
        // misuse counted below. The block ends the device before the bitmap goes into the reader,
        // because a bitmap can be selected into only one DC at a time.
        SImagePaintDevice device(image);
        device.fillRectangle(SRect(2, 2, 5, 5, 0), red);
        Canvas other;
        device.beginPaint(other.dc);
        device.endPaint();
    }
    HDC reader = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(reader, image.getBitmap());
    EXPECT_EQ(GetPixel(reader, 3, 3), colour(red));
    EXPECT_EQ(GetPixel(reader, 10, 3), colour(white));
    SelectObject(reader, previous);
    DeleteDC(reader);
    EXPECT_EQ(occurrences(misuseLog(), "Es wurde ein SImagePaintDevice::beginPaint(..) ohne vorheriges"), 1);
    unlink(path.c_str());
    rmdir(folder);
}

}  // namespace
