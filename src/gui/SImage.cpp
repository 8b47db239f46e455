// A bitmap from the resources: loading, drawing size and aspect, stretched copy, transparent drawing and icons.
#include "gui/SImage.h"

#include <algorithm>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/SError.h"
#include "gui/SResources.h"
#include "platform/ImageList.h"
#include "platform/Window.h"

namespace {

// A memory context with bitmap selected; the destructor deletes the context, not the bitmap.
struct SelectedBitmap {
    HDC dc;
    // A bitmap can be selected into only one context at a time, so such an object must be gone
    // before the bitmap is selected elsewhere or deleted.
    SelectedBitmap(HDC compatible, HBITMAP bitmap) : dc(CreateCompatibleDC(compatible)) { SelectObject(dc, bitmap); }
    ~SelectedBitmap() { DeleteDC(dc); }
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
};

}  // namespace

SImage::SImage() = default;

SImage::~SImage()
{
    free();
}

// Releases the old bitmap before reading the new one, so a failed load leaves nothing to draw; the
// stored sizes then keep their old values.
unsigned char SImage::load(const SString& name, int x, int y, int visibleFlag)
{
    SString path = globalResources.getFile(name);
    visible = 0;
    free();
    bitmap = path.isEmpty() ? nullptr : platform::loadBitmapFile(path);
    if (!bitmap) {
        error.log(SString("Fehler beim Laden des Bitmap ") + name + "\r\n", 0);
        debug.print(SString("SImage::load(): Bild fehlt: ") + name);
        return 0;
    }
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    bitmapSize.set(info.bmWidth, info.bmHeight);
    // This turns stretching on when the size differs from the present one: an unstretched image of
    // 0x0 that loads 64x32 ends up stretched at 64x32.
    setDrawSize(info.bmWidth, info.bmHeight);
    setPosition(x, y);
    visible = static_cast<unsigned char>(visibleFlag);
    return 1;
}

// May be called repeatedly, since the handles are cleared; load and the destructor both use it.
void SImage::free()
{
    if (bitmap)
        DeleteObject(bitmap);
    bitmap = nullptr;
    deleteScaled();
    visible = 0;
}

void SImage::deleteScaled()
{
    if (scaledBitmap)
        DeleteObject(scaledBitmap);
    scaledBitmap = nullptr;
}

// A change of size drops the scaled copy, which the next draw builds again. The aspect is kept
// only while stretching is already on.
void SImage::setDrawSize(int width, int height)
{
    if (stretched && keepAspect) {
        // A 400x200 bitmap asked to fill 100x100 gives ratios 0.25 and 0.5; the smaller makes it
        // 100x50, so it fits both ways. Without a bitmap size the ratio stays 1, which avoids a
        // division by zero.
        double ratio = 1.0;
        if (bitmapSize.width != 0 && bitmapSize.height != 0)
            ratio = std::min(static_cast<double>(width) / bitmapSize.width,
                             static_cast<double>(height) / bitmapSize.height);
        rect.width = static_cast<int>(bitmapSize.width * ratio);
        rect.height = static_cast<int>(bitmapSize.height * ratio);
        deleteScaled();
        return;
    }
    // Returning here also leaves stretched alone, so an unstretched image given its own size stays
    // unstretched.
    if (rect.width == width && rect.height == height)
        return;
    rect.width = width;
    rect.height = height;
    deleteScaled();
    stretched = 1;
}

void SImage::setStretched(int on)
{
    stretched = on;
    if (!on) {
        rect.width = bitmapSize.width;
        rect.height = bitmapSize.height;
    }
}

// While stretched, switching on shrinks the present size at once, 100x100 to 100x50 for a 400x200
// bitmap; switching off leaves the size as it is.
void SImage::setKeepAspect(int on)
{
    keepAspect = on;
    if (on)
        setDrawSize(rect.width, rect.height);
}

SRect SImage::fitInto(const SRect& area)
{
    if (stretched && fitToWindow)
        setDrawSize(area.width, area.height);
    return rect;
}

void SImage::setPosition(int x, int y)
{
    rect.x = x;
    rect.y = y;
}

COLORREF SImage::keyColour(HDC source) const
{
    return transparentColor == -2 ? GetPixel(source, 0, 0) : static_cast<COLORREF>(transparentColor);
}

void SImage::draw(HDC dc, HWND window)
{
    if (!visible || !bitmap)
        return;
    RECT client;
    if (stretched && fitToWindow && window && GetClientRect(window, &client)) {
        const int width = client.right - client.left, height = client.bottom - client.top;
        if (width != rect.width || height != rect.height)
            setDrawSize(width, height);
    }
    if (stretched && !scaledBitmap && rect.width >= 0 && rect.height >= 0) {
        scaledBitmap = CreateCompatibleBitmap(dc, rect.width, rect.height);
        if (scaledBitmap) {
            // Both contexts must end with this block, because the scaled copy is selected again
            // below.
            SelectedBitmap source(dc, bitmap);
            SelectedBitmap target(dc, scaledBitmap);
            StretchBlt(target.dc, 0, 0, rect.width, rect.height, source.dc, 0, 0, bitmapSize.width, bitmapSize.height,
                       SRCCOPY);
        }
    }
    if (!stretched)
        deleteScaled();
    // A drawing size without pixels has nothing to show.
    if (stretched && !scaledBitmap)
        return;
    // Scaling was done into the copy, so this transfer runs pixel for pixel, and a key of -2 is
    // read from the scaled copy when there is one.
    SelectedBitmap source(dc, scaledBitmap ? scaledBitmap : bitmap);
    if (transparentColor == -1)
        BitBlt(dc, rect.x, rect.y, rect.width, rect.height, source.dc, 0, 0, SRCCOPY);
    else
        TransparentBlt(dc, rect.x, rect.y, rect.width, rect.height, source.dc, 0, 0, rect.width, rect.height,
                       keyColour(source.dc));
}

HBITMAP SImage::createMask()
{
    // Icon masks are white where the screen shows through: here the pixels of the transparent colour.
    HBITMAP mask = CreateCompatibleBitmap(nullptr, bitmapSize.width, bitmapSize.height);
    if (!mask)
        return nullptr;
    SelectedBitmap source(nullptr, bitmap);
    SelectedBitmap target(nullptr, mask);
    RECT all{0, 0, bitmapSize.width, bitmapSize.height};
    FillRect(target.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // An opaque image keeps the all-black mask, so no pixel shows through.
    if (transparentColor == -1)
        return mask;
    const COLORREF key = keyColour(source.dc);
    for (int y = 0; y < bitmapSize.height; ++y) {
        for (int x = 0; x < bitmapSize.width; ++x) {
            if (GetPixel(source.dc, x, y) == key)
                SetPixel(target.dc, x, y, RGB(255, 255, 255));
        }
    }
    return mask;
}

HICON SImage::createIcon()
{
    if (!bitmap)
        return nullptr;
    HBITMAP mask = createMask();
    ICONINFO info{1, 0, 0, mask, bitmap};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so the mask can go while the image keeps its own.
    if (mask)
        DeleteObject(mask);
    return icon;
}
