// Images and image lists from the resources: size and aspect, stretching, transparency, icons and masks, by pixel.
#include <gtest/gtest.h>

#include <string>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/SError.h"
#include "gui/GuiFixture.h"
#include "gui/SImage.h"
#include "gui/SImageList.h"
#include "gui/SResources.h"
#include "platform/ImageList.h"
#include "platform/UiThread.h"
#include "platform/Window.h"
#include "support/BoxRecorder.h"
#include "support/DebugMonitor.h"
#include "support/ResourceFolder.h"

namespace {

constexpr COLORREF red = 0x0000FF;
constexpr COLORREF blue = 0xFF0000;
constexpr COLORREF green = 0x00FF00;
constexpr COLORREF magenta = 0xFF00FF;
constexpr COLORREF white = 0xFFFFFF;
constexpr COLORREF black = 0x000000;

void fill(HBITMAP bitmap, RECT area, COLORREF colour)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    DeleteDC(dc);
}

HBITMAP makeBitmap(int width, int height, COLORREF colour)
{
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
    fill(bitmap, RECT{0, 0, width, height}, colour);
    return bitmap;
}

COLORREF pixel(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    COLORREF colour = GetPixel(dc, x, y);
    DeleteDC(dc);
    return colour;
}

void saveResource(HBITMAP bitmap, const std::string& folder, const char* name)
{
    ASSERT_TRUE(platform::saveBitmapPng(bitmap, (folder + "/KIV-Resourcen/" + name).c_str()));
    DeleteObject(bitmap);
}

class SImageTest : public testing::Test {
protected:
    // Resources come from a program folder of this suite.
    static void SetUpTestSuite()
    {
        program = new ResourceFolder;
        const std::string& folder = program->path();
        // 200 x 100: red left half, blue right half, magenta at (0, 0) and (150, 50).
        HBITMAP wide = makeBitmap(200, 100, red);
        fill(wide, RECT{100, 0, 200, 100}, blue);
        fill(wide, RECT{0, 0, 1, 1}, magenta);
        fill(wide, RECT{150, 50, 151, 51}, magenta);
        saveResource(wide, folder, "breit.png");
        // 40 x 10 on magenta: a red square in the first image, a blue one in the second.
        HBITMAP strip = makeBitmap(40, 10, magenta);
        fill(strip, RECT{5, 2, 15, 8}, red);
        fill(strip, RECT{25, 2, 35, 8}, blue);
        saveResource(strip, folder, "leiste.png");
        // Black (shown) only over the first image's square.
        HBITMAP mask = makeBitmap(40, 10, white);
        fill(mask, RECT{5, 2, 15, 8}, black);
        saveResource(mask, folder, "maske.png");
    }
    static void TearDownTestSuite()
    {
        delete program;
        program = nullptr;
    }
    static inline ResourceFolder* program = nullptr;
    void TearDown() override { DeleteObject(target); }

    // Draws the image into a new target of the given size and colour.
    void drawInto(SImage& image, int width, int height, COLORREF background, HWND window = nullptr)
    {
        if (target)
            DeleteObject(target);
        target = makeBitmap(width, height, background);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, target);
        image.draw(dc, window);
        DeleteDC(dc);
    }

    HBITMAP target = nullptr;
    BoxRecorder boxes;
};

TEST_F(SImageTest, KeepAspectFitsTheBitmapIntoTheDrawingSize)
{
    SImage image;
    ASSERT_EQ(image.load("breit.png", 0, 0, 1), 1);
    EXPECT_EQ(image.getBitmapSize(), SSize(200, 100));
    image.setKeepAspect(1);
    image.setDrawSize(50, 50);
    EXPECT_EQ(image.getRect().width, 50);
    EXPECT_EQ(image.getRect().height, 25);
    drawInto(image, 100, 100, white);
    EXPECT_EQ(pixel(target, 10, 10), red);
    EXPECT_EQ(pixel(target, 40, 10), blue);
    EXPECT_EQ(pixel(target, 10, 30), white);
}

TEST_F(SImageTest, DrawingSizeStretchesAndUnstretchedDrawsCopyTheBitmap)
{
    SImage image;
    ASSERT_EQ(image.load("breit.png", 10, 5, 1), 1);
    image.setStretched(0);
    image.setDrawSize(50, 50);
    EXPECT_EQ(image.isStretched(), 1);
    drawInto(image, 300, 150, white);
    EXPECT_EQ(pixel(target, 10 + 10, 5 + 45), red);
    EXPECT_EQ(pixel(target, 10 + 40, 5 + 45), blue);
    EXPECT_EQ(pixel(target, 10 + 10, 5 + 55), white);

    image.setStretched(0);
    EXPECT_EQ(image.getRect().width, 200);
    EXPECT_EQ(image.getRect().height, 100);
    drawInto(image, 300, 150, white);
    EXPECT_EQ(pixel(target, 10 + 60, 5 + 90), red);
    EXPECT_EQ(pixel(target, 10 + 190, 5 + 90), blue);
    EXPECT_EQ(pixel(target, 10 + 150, 5 + 50), magenta);
    EXPECT_EQ(pixel(target, 5, 5), white);
}

TEST_F(SImageTest, TransparentColourLeavesTheBackgroundVisible)
{
    struct Case {
        int transparent;
        COLORREF corner, left, marked, right;
    } cases[] = {
        {-1, magenta, red, magenta, blue},
        {-2, green, red, green, blue},
        {static_cast<int>(blue), magenta, red, magenta, green},
    };
    for (const Case& c : cases) {
        SImage image;
        ASSERT_EQ(image.load("breit.png", 0, 0, 1), 1);
        image.setTransparentColor(c.transparent);
        drawInto(image, 200, 100, green);
        EXPECT_EQ(pixel(target, 0, 0), c.corner) << c.transparent;
        EXPECT_EQ(pixel(target, 50, 50), c.left) << c.transparent;
        EXPECT_EQ(pixel(target, 150, 50), c.marked) << c.transparent;
        EXPECT_EQ(pixel(target, 120, 20), c.right) << c.transparent;
    }
}

TEST_F(SImageTest, FitToWindowFollowsTheClientArea)
{
    ASSERT_TRUE(platform::initUiThread()) << "needs a display (run under xvfb-run)";
    HWND window = plainWindow("SImageTestFenster", "Bild", 300, 200);
    ASSERT_TRUE(window);

    SImage image;
    ASSERT_EQ(image.load("breit.png", 0, 0, 1), 1);
    image.fitToWindow = 1;
    drawInto(image, 400, 300, white, window);
    EXPECT_EQ(image.getRect().width, 300);
    EXPECT_EQ(image.getRect().height, 200);
    EXPECT_EQ(pixel(target, 250, 150), blue);
    EXPECT_EQ(pixel(target, 350, 250), white);

    MoveWindow(window, 0, 0, 400, 300, 0);
    drawInto(image, 400, 300, white, window);
    EXPECT_EQ(image.getRect().width, 400);
    EXPECT_EQ(image.getRect().height, 300);
    EXPECT_EQ(pixel(target, 350, 250), blue);
    EXPECT_EQ(pixel(target, 50, 250), red);
    DestroyWindow(window);
}

TEST_F(SImageTest, MissingBitmapIsLoggedAndLeavesTheImageEmpty)
{
    SImage image;
    EXPECT_EQ(image.load("fehlt.bmp", 0, 0, 1), 0);
    EXPECT_FALSE(image.isVisible());
    EXPECT_EQ(image.getBitmap(), nullptr);
    drawInto(image, 10, 10, white);
    EXPECT_EQ(pixel(target, 5, 5), white);
    EXPECT_TRUE(boxes.boxes.empty());
    error.showLog();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("Fehler beim Laden des Bitmap fehlt.bmp"), std::string::npos);

    // The debug channel names the picture at once.
    DebugMonitor monitor;
    ASSERT_TRUE(monitor.listening()) << "port 5001 is taken";
    debug.off = 0;
    image.load("fehlt.bmp", 0, 0, 1);
    debug.off = 1;
    const std::string line = "SImage::load(): Bild fehlt: fehlt.bmp\r\n";
    EXPECT_EQ(monitor.receive(line.size()), line);
}

TEST_F(SImageTest, IconMasksOutTheTransparentColour)
{
    SImage image;
    ASSERT_EQ(image.load("breit.png", 0, 0, 1), 1);
    image.setTransparentColor(-2);
    HICON icon = image.createIcon();
    ASSERT_TRUE(icon);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    EXPECT_EQ(pixel(info.hbmMask, 0, 0), white);
    EXPECT_EQ(pixel(info.hbmMask, 150, 50), white);
    EXPECT_EQ(pixel(info.hbmMask, 1, 1), black);
    EXPECT_EQ(pixel(info.hbmMask, 120, 20), black);
    EXPECT_EQ(pixel(info.hbmColor, 1, 1), red);
    EXPECT_EQ(pixel(info.hbmColor, 120, 20), blue);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    DestroyIcon(icon);
}

class SImageListTest : public SImageTest {
protected:
    // Image index of the list drawn on green at (0, 0).
    HBITMAP drawn(SImageList& list, int index)
    {
        if (target)
            DeleteObject(target);
        target = makeBitmap(20, 10, green);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, target);
        EXPECT_TRUE(ImageList_Draw(list.getHandle(), index, dc, 0, 0, ILD_NORMAL));
        DeleteDC(dc);
        return target;
    }
};

TEST_F(SImageListTest, BitmapsAreCutIntoImagesWithTheirMasks)
{
    SImageList list;
    ASSERT_EQ(list.create(20, 10, ILC_COLOR32 | ILC_MASK, 10, 10), 1);

    EXPECT_EQ(list.add("leiste.png", "MASK_TOPLEFT"), 0);
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_EQ(pixel(drawn(list, 0), 0, 0), green);
    EXPECT_EQ(pixel(drawn(list, 0), 10, 5), red);
    EXPECT_EQ(pixel(drawn(list, 1), 10, 5), blue);

    EXPECT_EQ(list.add("leiste.png", "maske.png"), 2);
    EXPECT_EQ(pixel(drawn(list, 2), 10, 5), red);
    EXPECT_EQ(pixel(drawn(list, 2), 0, 0), green);
    EXPECT_EQ(pixel(drawn(list, 3), 10, 5), green);

    EXPECT_EQ(list.add("leiste.png", ""), 4);
    EXPECT_EQ(pixel(drawn(list, 4), 0, 0), magenta);
    EXPECT_EQ(list.getCount(), 6);
    EXPECT_EQ(boxes.take(), "");

    ASSERT_EQ(list.create(16, 16, ILC_COLOR32, 1, 1), 1);
    EXPECT_EQ(list.getCount(), 0);
}

TEST_F(SImageListTest, MissingBitmapShowsTheBoxAndAddsNothing)
{
    SImageList list;
    ASSERT_EQ(list.create(20, 10, ILC_COLOR32 | ILC_MASK, 10, 10), 1);
    EXPECT_EQ(list.add("fehlt.bmp", "MASK_TOPLEFT"), -1);
    EXPECT_EQ(boxes.take(), "SImageList.add(..): Fehler beim Laden des Bitmaps\r\nfehlt.bmp\r\n");
    EXPECT_EQ(list.add("leiste.png", "fehlt.bmp"), -1);
    EXPECT_EQ(boxes.take(), "SImageList.add(..): Fehler beim Laden des Bitmaps\r\nfehlt.bmp\r\n");
    EXPECT_EQ(list.getCount(), 0);
}

}  // namespace
