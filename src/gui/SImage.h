// A bitmap from the resources, drawn unscaled or stretched, optionally keeping its aspect and with one colour transparent.
#pragma once

#include "KIV_UTIL/SRect.h"
#include "KIV_UTIL/SSize.h"
#include "KIV_UTIL/SString.h"
#include "platform/Gdi.h"

class SImage {
public:
    SImage();
    SImage(const SImage&) = delete;
    SImage& operator=(const SImage&) = delete;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SImage"; }
    virtual ~SImage();

    // 1 when the resource was loaded; a failure is noted in the misuse log.
    unsigned char load(const SString& name, int x, int y, int visible);
    void draw(HDC dc, HWND window);
    void setDrawSize(int width, int height);
    void setStretched(int on);
    void setKeepAspect(int on);
    SRect fitInto(const SRect& area);
    void setPosition(int x, int y);
    // -1 opaque, -2 the colour of the top-left pixel, else that colour.
    void setTransparentColor(int colour) { transparentColor = colour; }
    void setVisible(unsigned char on) { visible = on; }
    void hide() { setVisible(0); }
    unsigned char isVisible() const { return visible; }
    int isStretched() const { return stretched; }
    SRect getRect() const { return rect; }
    SSize getBitmapSize() const { return bitmapSize; }
    HBITMAP getBitmap() const { return bitmap; }
    void free();
    // An icon of the loaded bitmap, its transparent pixels masked out; the caller destroys it.
    HICON createIcon();

    // When stretched, the drawing size follows the client area of the window drawn into.
    int fitToWindow = 0;

private:
    HBITMAP createMask();
    // The colour drawn transparent: the set one, or the top-left pixel's of the selected bitmap.
    COLORREF keyColour(HDC source) const;
    void deleteScaled();

    HBITMAP bitmap = nullptr;
    HBITMAP scaledBitmap = nullptr;
    unsigned char visible = 0;
    SRect rect;
    int stretched = 1;
    SSize bitmapSize;
    int keepAspect = 0;
    int transparentColor = -1;
};
