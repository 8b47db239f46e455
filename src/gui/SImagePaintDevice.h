// A drawing device whose operations draw into the bitmap of an image, from construction to destruction.
#pragma once

#include "gui/SDevice.h"
#include "gui/SImage.h"

class SImagePaintDevice : public SDevice {
public:
    SImagePaintDevice() = default;
    explicit SImagePaintDevice(SImage& image);
    const char* className() const override;
    ~SImagePaintDevice() override;

    // Selects the image's bitmap into a memory DC (made unless there is one) and begins painting.
    void attach(SImage& image, HWND compatibleWith);
    void detach();

private:
    HDC memoryDC = nullptr;
    HGDIOBJ previousImageBitmap = nullptr;
    int bitmapSelected = 0;
};
