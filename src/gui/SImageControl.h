// A control that shows a bitmap from the resources, aligned or scaled, and may act as a picture button.
#pragma once

#include "KIV_UTIL/SPoint.h"
#include "gui/SControlPositioned.h"
#include "gui/SImage.h"

// Alignment flags: right or centred horizontally, bottom or centred vertically.
constexpr int IMAGE_ALIGN_RIGHT = 0x400;
constexpr int IMAGE_ALIGN_HCENTER = 0x200;
constexpr int IMAGE_ALIGN_BOTTOM = 0x4;
constexpr int IMAGE_ALIGN_VCENTER = 0x2;

class SImageControl : public SControlPositioned {
public:
    SImageControl();
    const char* className() const override { return "SImageControl"; }
    ~SImageControl() override = default;
    void onLButtonDown(int keys, int x, int y) override;
    void onPaint(SDevice* paintDevice) override;
    void onMouseMove(int keys, int x, int y) override;
    int onEraseBackground(SDevice* paintDevice) override;
    void onSize(int type, int width, int height) override;

    int loadImage(const SString& resourceName);
    void setStretch(int on);
    void setProportional(int on);
    void setAlign(int flags);
    void setTransparentColor(int colour);
    void setBackgroundColor(int colour);
    void align();

    int clickable = 0;
    SPoint clickPoint;
    SImage image;
    int alignFlags = IMAGE_ALIGN_HCENTER | IMAGE_ALIGN_VCENTER;
    int backgroundColor = -1;
};
