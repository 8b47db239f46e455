// Image controls: the bitmap placed by the alignment flags, painted without erasing, clicks reported.
#include "gui/SImageControl.h"

// Shows a bitmap in a control and, when clickable, reports presses to the parent. Setters that
// affect the placement change the image or the flags, then align works out the position and
// invalidate asks for a repaint. onPaint fills the background and lets the image draw itself at
// that position. Resizing runs align again.
SImageControl::SImageControl()
{
    image.setKeepAspect(1);
    image.setStretched(0);
    device.setBackgroundColor(-1);
}

void SImageControl::align()
{
    SRect fitted = image.fitInto(getClientRect());
    SRect window = isWindow() ? getWindowRect(0) : designedRect;
    // Left and top are the default. With a control 200 wide and an image 120 wide, centring gives
    // 40 and right alignment 80; an image 300 wide is centred at -50 and cut on both sides.
    int dx = 0, dy = 0;
    if (alignFlags & IMAGE_ALIGN_RIGHT)
        dx = window.width - fitted.width;
    else if (alignFlags & IMAGE_ALIGN_HCENTER)
        dx = (window.width - fitted.width) / 2;
    if (alignFlags & IMAGE_ALIGN_BOTTOM)
        dy = window.height - fitted.height;
    else if (alignFlags & IMAGE_ALIGN_VCENTER)
        dy = (window.height - fitted.height) / 2;
    image.setPosition(dx, dy);
}

int SImageControl::loadImage(const SString& resourceName)
{
    // Loading gives the image a drawing size, which makes it stretched: the control's choice stays.
    int wasStretched = image.isStretched();
    int loaded = image.load(resourceName, 0, 0, 1);
    if (loaded && !wasStretched)
        image.setStretched(0);
    if (image.isStretched()) {
        SRect window = isWindow() ? getWindowRect(0) : designedRect;
        image.setDrawSize(window.width, window.height);
    }
    align();
    invalidate();
    return loaded;
}

void SImageControl::setStretch(int on)
{
    image.fitToWindow = on;
    image.setStretched(on);
    // align goes through fitInto, which sizes the image to the client area when both flags are on.
    align();
    invalidate();
}

void SImageControl::setProportional(int on)
{
    image.setKeepAspect(on);
    if (image.isStretched()) {
        SRect window = isWindow() ? getWindowRect(0) : designedRect;
        image.setDrawSize(window.width, window.height);
    }
    align();
    invalidate();
}

void SImageControl::setAlign(int flags)
{
    alignFlags = flags;
    align();
    invalidate();
}

void SImageControl::setTransparentColor(int colour)
{
    image.setTransparentColor(colour);
    invalidate();
}

void SImageControl::setBackgroundColor(int colour)
{
    backgroundColor = colour;
    invalidate();
}

int SImageControl::onEraseBackground(SDevice*)
{
    // Reports the background as erased; onPaint fills it instead, or leaves it alone when the
    // colour is -1.
    return 1;
}

void SImageControl::onPaint(SDevice* paintDevice)
{
    if (backgroundColor != -1)
        paintDevice->fillRectangle(getClientRect(), backgroundColor);
    image.draw(paintDevice->hdc, handle);
}

void SImageControl::onSize(int, int, int)
{
    align();
}

void SImageControl::onMouseMove(int, int, int)
{
    if (clickable)
        setCursor(IDC_HAND);
}

void SImageControl::onLButtonDown(int, int x, int y)
{
    if (!clickable)
        return;
    // Stored before the command goes out, so that the parent's handler can read it.
    clickPoint = SPoint(x, y);
    if (parent)
        parent->sendMessage(WM_COMMAND, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(handle));
}
