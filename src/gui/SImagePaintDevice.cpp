// Drawing into an image's bitmap through a memory DC.
#include "gui/SImagePaintDevice.h"

// Redirects drawing into an image's bitmap: attach selects it into a memory context and begins
// painting there, and detach, which the destructor runs, ends the painting and takes the bitmap
// out again.
SImagePaintDevice::SImagePaintDevice(SImage& image)
{
    attach(image, nullptr);
}

SImagePaintDevice::~SImagePaintDevice()
{
    detach();
}

const char* SImagePaintDevice::className() const
{
    return "SImagePaintDevice";
}

void SImagePaintDevice::attach(SImage& image, HWND compatibleWith)
{
    if (!memoryDC) {
        HDC screen = GetDC(compatibleWith);
        memoryDC = CreateCompatibleDC(screen);
        ReleaseDC(compatibleWith, screen);
    }
    if (!bitmapSelected) {
        previousImageBitmap = SelectObject(memoryDC, image.getBitmap());
        bitmapSelected = 1;
    }
    beginPaint(memoryDC);
}

void SImagePaintDevice::detach()
{
    if (hdc)
        endPaint();
    // The bitmap must leave this context before it can be selected into another, for instance to
    // draw the image.
    if (bitmapSelected && previousImageBitmap)
        SelectObject(memoryDC, previousImageBitmap);
    previousImageBitmap = nullptr;
    bitmapSelected = 0;
    DeleteDC(memoryDC);
    memoryDC = nullptr;
}
