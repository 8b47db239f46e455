// The drawing state of a window over a device context: objects, colours, mapping, zoom, offset, buffering.
#pragma once

#include <functional>

#include "KIV_UTIL/SPoint.h"
#include "KIV_UTIL/SRect.h"
#include "KIV_UTIL/SSize.h"
#include "KIV_UTIL/SString.h"
#include "platform/Gdi.h"
#include "platform/Window.h"

class SWindow;

// Colours are 0x00BBGGRR in an int; -1 is none (transparent text background, hollow fill, no
// erasing) and -2 keeps the current value.
class SDevice {
public:
    SDevice();
    SDevice(const SDevice&) = delete;
    SDevice& operator=(const SDevice&) = delete;

    // With a null dc the device paints its window through BeginPaint.
    virtual void beginPaint(HDC dc);
    virtual void endPaint();
    // -2 keeps size, underline, italic or weight; an empty face keeps the face.
    virtual void setFont(const SString& face, int size, int underline, int italic, int weight);
    virtual const char* getClassName() const;
    virtual const char* className() const;
    virtual ~SDevice();

    // Settings: they need no DC and take effect at the next drawing or beginPaint.
    void setTextColor(int text, int back);
    void setFillColor(int colour);
    void setPen(int colour, int width, int style);
    void setBackgroundColor(int colour);
    int setMapMode(int newMapMode, int newGraphicsMode);
    void setBold(int bold);
    void setOffset(int x, int y);
    void setZoom(float x, float y);
    void setZoom(float factor) { setZoom(factor, factor); }

    HFONT getFont() const { return font; }
    int getGraphicsMode() const { return graphicsMode; }
    int getOffsetX() const { return offsetX; }
    int getOffsetY() const { return offsetY; }
    float getZoomX() const { return zoomX; }
    float getZoomY() const { return zoomY; }
    int getBackgroundColor() const { return eraseColor; }
    int getTextBackgroundColor() const { return backColor; }
    int getFlags() const { return flags; }
    // The area being painted, in logical units (set by beginPaint).
    const SRect& getPaintRect() const { return paintRect; }
    // A brush of the text background colour, owned by the device and replaced on the next call.
    HBRUSH getBackgroundBrush();

    // Drawing: only between beginPaint and endPaint, else the misuse is logged.
    void textOut(int x, int y, const char* text, int length);
    void textOut(int x, int y, const SString& text);
    // Returns the height of the drawn text; flags: r b v h w e (t and l are the defaults).
    int drawText(SRect& rect, const SString& text, const SString& flags);
    void line(int x1, int y1, int x2, int y2, int colour);
    void rectangle(const SRect& rect, int penColour, int fillColour);
    void ellipse(const SRect& rect, int penColour, int fillColour);
    void roundRect(const SRect& rect, const SSize& corner, int penColour, int fillColour);
    void fillRectangle(const SRect& rect, int colour);
    // In the font selected in the DC at that moment.
    SSize getTextSize(const SString& text);
    int getLineHeight(int withLeading);

    // Drawing without the misuse check.
    void bezier(const SPoint& start, const SPoint& end, const SPoint& control1, const SPoint& control2, int width,
                int colour);
    // Angles in degrees, clockwise from twelve o'clock; direction is an arc direction.
    void pie(const SRect& rect, int startAngle, int endAngle, int direction, int penWidth, int penColour,
             int fillColour);

    // Conversions; outside painting on a DC of the window set up like the painting one.
    SRect logicalToDevice(const SRect& rect);
    SRect deviceToLogical(const SRect& rect);
    SPoint logicalToDevice(const SPoint& point);
    SPoint deviceToLogical(const SPoint& point);
    int logicalToDeviceX(int v);
    int logicalToDeviceY(int v);
    int deviceToLogicalX(int v);
    int deviceToLogicalY(int v);

    // A null dc means the device's DC.
    void applyMapMode(HDC target);
    void setZoomAndOffsetOnDC(HDC target);
    void selectFont();
    void selectPen();
    void selectBrush();
    void deleteObjects();
    // 300 x 500 when neither the device nor its window gives a DC.
    SSize getMaxCharSize();
    // How far the ink of text rises above the top of its cell in the current font (logical units).
    int getInkAboveCell(const SString& text);

    // Set by the owning window: its handle, the DC it lends for erasing, itself, buffering.
    HDC hdc = nullptr;
    HWND window = nullptr;
    SWindow* owner = nullptr;
    int noFlicker = 0;
    // The window's DC while painting goes into the off-screen bitmap.
    HDC noFlicker_realHDC = nullptr;
    HBITMAP noFlickerHBitmap = nullptr;

protected:
    // Logs the misuse text of operation when there is no DC; 1 when drawing may go on.
    int checkPainting(const char* operation);
    HBRUSH getEraseBrush();
    // The painting DC, or one of the window prepared like it (*taken set); null when none.
    HDC conversionDC(int* taken);
    // Runs the measurement with the font selected, on a context of the window when the device has
    // none; false when there is neither.
    bool measure(const std::function<void()>& measurement);
    void releaseConversionDC(HDC dc, int taken);
    POINT convert(POINT point, int toDevice);
    SString ownerPrefix() const;

    PAINTSTRUCT paint{};
    int flags = 0;
    int backColor = -1;
    int textColor = 0;
    SRect paintRect;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    LOGPEN penDescription{PS_SOLID, POINT{1, 0}, 0};
    LOGPEN penMadeFrom{};
    int brushMadeFrom = -1;
    int savedState = 0;
    LOGFONT fontDescription{};
    HFONT font = nullptr;
    int fillColor = -1;
    HBRUSH backgroundBrush = nullptr;
    LOGFONT lastFontDescription{};
    int mapMode = 0;
    int graphicsMode = GM_COMPATIBLE;
    float zoomX = 1.0f;
    float zoomY = 1.0f;
    int offsetX = 0;
    int offsetY = 0;
    int eraseColor = RGB(140, 141, 160);
    HBRUSH eraseBrush = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    RECT clientRect{};
};
