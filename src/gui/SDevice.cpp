// The drawing device: painting cycle, GDI objects made on demand, text, shapes and coordinates.
#include "gui/SDevice.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/SError.h"
#include "KIV_UTIL/Utf8.h"
#include "gui/SApplication.h"
#include "gui/SWindow.h"
#include "platform/Messages.h"

namespace {

// Means "leave this setting as it is". It cannot be -1, because -1 as a colour stands for none.
constexpr int keep = -2;
// A float has no spare negative value here, as setZoom takes the absolute value; this one is far
// beyond a usable zoom.
constexpr float keepZoom = 4294967296.0f;

bool yAxisUp(int mapMode)
{
    // In these modes y grows upwards, so a rectangle that extends downwards has a negative height.
    return mapMode == MM_LOMETRIC || mapMode == MM_HIMETRIC || mapMode == MM_LOENGLISH ||
           mapMode == MM_HIENGLISH || mapMode == MM_TWIPS;
}

// The byte length of the first maxChars characters of text, never splitting a character.
int prefixBytes(const SString& text, int maxChars)
{
    const char* bytes = text;
    int length = text.getLength(), position = 0;
    // Ends early when the text has fewer characters. For "grün" and maxChars 3 the result is 4,
    // since ü takes two bytes in UTF-8.
    for (int chars = 0; chars < maxChars && position < length; ++chars) {
        unsigned int codePoint;
        position += utf8::decode(bytes + position, length - position, &codePoint);
    }
    return position;
}

RECT toRECT(const SRect& rect)
{
    return RECT{rect.x, rect.y, rect.getRight(), rect.getBottom()};
}

}  // namespace

SDevice::SDevice()
{
    // A negative height asks for the character height without internal leading; a positive one
    // would mean the whole cell.
    fontDescription.lfHeight = -12;
    fontDescription.lfWeight = FW_NORMAL;
    fontDescription.lfCharSet = ANSI_CHARSET;
    fontDescription.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    fontDescription.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    fontDescription.lfQuality = ANTIALIASED_QUALITY;
}

SDevice::~SDevice()
{
    // The DC must not keep objects that are deleted here.
    if (hdc)
        endPaint();
    // Repeating this after endPaint does no harm, because the pointers are null by then.
    deleteObjects();
    // Both brushes outlive a painting cycle, so deleteObjects leaves them alone and they go here.
    DeleteObject(backgroundBrush);
    DeleteObject(eraseBrush);
}

const char* SDevice::getClassName() const
{
    return className();
}

const char* SDevice::className() const
{
    return "SDevice";
}

SString SDevice::ownerPrefix() const
{
    SString prefix;
    if (owner)
        prefix = owner->getClassName();
    prefix += "->";
    prefix += getClassName();
    return prefix;
}

// --- painting --------------------------------------------------------------------------------

void SDevice::beginPaint(HDC dc)
{
    // An unfinished cycle is reported and closed first, so its DC and objects are not lost when
    // hdc is overwritten.
    if (hdc) {
        SString text = "Es wurde ein ";
        text += getClassName();
        text += "::beginPaint(..) ohne vorheriges SDevice::endPaint(..) verwendet.\r\n";
        text += "Mögliche Ursachen sind: beginPaint(..) innerhalb von onPaint() \r\n";
        text += "oder beginnPaint(..) innerhalb von beginnPaint(..)\r\n";
        text += "oder ein vergessenes endPaint(..)\r\n";
        error.log(text, 0);
        debug.print(SString("!!!!! Es wurde ein ") + ownerPrefix() +
                    "::beginPaint(..) ohne vorheriges SDevice::endPaint(..) verwendet. (endPaint folgt automatisch)");
        endPaint();
    }

    if (dc) {
        hdc = dc;
        // Saved before anything is selected or mapped, so endPaint can give the caller's DC back
        // as it came. Flag 4 tells endPaint to restore rather than call EndPaint.
        savedState = SaveDC(dc);
        flags |= 4;
    } else {
        flags &= ~4;
        hdc = BeginPaint(window, &paint);
        // Runs before the mapping is applied, while the DC still takes rcPaint in device units.
        // With noFlicker the erasing waits until the memory bitmap is in place.
        if (hdc && paint.fErase && eraseColor != -1 && !noFlicker)
            FillRect(hdc, &paint.rcPaint, getEraseBrush());
    }
    if (!hdc)
        return;

    if (noFlicker && window) {
        GetClientRect(window, &clientRect);
        // The bitmap is made from the window's DC, not from the memory DC: a fresh memory DC holds
        // a monochrome bitmap, and one compatible with it would have no colours.
        HDC memory = CreateCompatibleDC(hdc);
        HBITMAP bitmap =
            CreateCompatibleBitmap(hdc, clientRect.right - clientRect.left, clientRect.bottom - clientRect.top);
        // A window without area (minimised) gets no bitmap: it is painted directly.
        if (memory && bitmap) {
            // From here on, drawing through hdc lands in the bitmap; the real DC is set aside for
            // the copy in endPaint.
            noFlicker_realHDC = hdc;
            hdc = memory;
            noFlickerHBitmap = bitmap;
            previousBitmap = SelectObject(memory, bitmap);
        } else {
            DeleteDC(memory);
            DeleteObject(bitmap);
        }
    }

    // Both DCs need the same mapping, because endPaint copies with one set of logical coordinates
    // for source and target.
    applyMapMode(hdc);
    if (noFlicker_realHDC)
        applyMapMode(noFlicker_realHDC);

    if (!(flags & 4)) {
        paintRect.set(paint.rcPaint, 0);
        // The conversion uses the open hdc, so it must follow applyMapMode.
        if (mapMode != 0 && mapMode != MM_TEXT)
            paintRect = deviceToLogical(paintRect);
    }

    if (noFlicker && eraseColor != -1) {
        // The erase brush rather than fillRectangle, which would make the erase colour the fill colour.
        RECT area = toRECT(paintRect);
        FillRect(hdc, &area, getEraseBrush());
    }
}

void SDevice::endPaint()
{
    if (noFlickerHBitmap && noFlicker_realHDC) {
        // Copies just the area to be painted; what was drawn outside it is dropped with the
        // bitmap.
        BitBlt(noFlicker_realHDC, paintRect.x, paintRect.y, paintRect.width, paintRect.height, hdc, paintRect.x,
               paintRect.y, SRCCOPY);
        // A bitmap cannot be deleted while it is selected, so the previous one goes back first.
        SelectObject(hdc, previousBitmap);
        previousBitmap = nullptr;
        // A memory context may have had no bitmap to put back: the bitmap is free once the context is gone.
        DeleteDC(hdc);
        DeleteObject(noFlickerHBitmap);
        noFlickerHBitmap = nullptr;
        hdc = noFlicker_realHDC;
        noFlicker_realHDC = nullptr;
    } else if (noFlicker) {
        debug.print(SString("FEHLER: Es wurde ein ") + ownerPrefix() + "::endPaint(..) noFlicker=true aber kein " +
                    (noFlickerHBitmap ? "noFlicker_realHDC" : "noFlickerHBitmap"));
    }

    // Ending the DC's use comes before deleteObjects: RestoreDC takes the device's pen, brush and
    // font out of the caller's DC, and only then may they be deleted.
    if (flags & 4)
        RestoreDC(hdc, savedState);
    else if (hdc)
        EndPaint(window, &paint);
    // The descriptions survive, so the next cycle makes the same objects again on first use.
    deleteObjects();
    hdc = nullptr;
}

// --- settings --------------------------------------------------------------------------------

void SDevice::setTextColor(int text, int back)
{
    // The colours are just stored; they reach the DC with the next selectFont, which textOut and
    // drawText call themselves.
    if (text != keep)
        textColor = text;
    if (back != keep)
        backColor = back;
}

void SDevice::setFillColor(int colour)
{
    if (colour != keep)
        fillColor = colour;
}

void SDevice::setPen(int colour, int width, int style)
{
    if (colour != keep)
        penDescription.lopnColor = static_cast<COLORREF>(colour);
    if (width != keep)
        penDescription.lopnWidth = POINT{width, 0};
    if (style != keep)
        penDescription.lopnStyle = static_cast<UINT>(style);
    // Unlike the fill colour, a pen change takes effect at once when a DC is open.
    selectPen();
}

void SDevice::setBackgroundColor(int colour)
{
    if (colour == keep)
        return;
    eraseColor = colour;
    // The brush is passed to FillRect and not selected by this class, so it can be deleted without
    // changing the DC.
    DeleteObject(eraseBrush);
    eraseBrush = colour == -1 ? nullptr : CreateSolidBrush(static_cast<COLORREF>(colour));
    // Switching erasing off with -1 leaves the text background colour as it was.
    if (colour != -1)
        backColor = colour;
}

int SDevice::setMapMode(int newMapMode, int newGraphicsMode)
{
    mapMode = newMapMode;
    // -4 lets the mode decide. Compatible mode supports the offset alone, while advanced mode adds
    // the world transform that zoom needs. The choice is stored and reaches a DC through
    // applyMapMode.
    if (newGraphicsMode == -4) {
        bool compatible = newMapMode == MM_TEXT || newMapMode == MM_ISOTROPIC || newMapMode == MM_ANISOTROPIC;
        newGraphicsMode = compatible ? GM_COMPATIBLE : GM_ADVANCED;
    }
    graphicsMode = newGraphicsMode;
    return graphicsMode;
}

void SDevice::setFont(const SString& face, int size, int underline, int italic, int weight)
{
    if (!face.isEmpty()) {
        // The rest of a longer old name would otherwise remain behind a shorter new one, and
        // selectFont compares the whole structure bytewise.
        std::memset(fontDescription.lfFaceName, 0, sizeof fontDescription.lfFaceName);
        // 31 bytes at most, cut before a character that would not fit whole.
        int bytes = 0;
        for (int chars = 1; chars < LF_FACESIZE; ++chars) {
            int next = prefixBytes(face, chars);
            // When one more character adds no bytes, the end of the name is reached.
            if (next > LF_FACESIZE - 1 || next == bytes)
                break;
            bytes = next;
        }
        std::memcpy(fontDescription.lfFaceName, static_cast<const char*>(face), bytes);
    }
    if (size != keep) {
        int converted = size;
        // In these modes the size counts as points, 72 to the inch, and is converted to logical
        // units. Size 12 in MM_LOMETRIC gives 12 * 10 * 25.4 / 72 = 42, stored as -42; other modes
        // take the number as it is.
        switch (mapMode) {
        case MM_HIMETRIC: converted = static_cast<int>(size * 100 * 25.4 / 72); break;
        case MM_LOMETRIC: converted = static_cast<int>(size * 10 * 25.4 / 72); break;
        case MM_HIENGLISH: converted = size * 1000 / 72; break;
        case MM_LOENGLISH: converted = size * 100 / 72; break;
        default: break;
        }
        fontDescription.lfHeight = -converted;
        // Zero lets the system choose a width that suits the new height.
        fontDescription.lfWidth = 0;
    }
    if (underline != keep)
        fontDescription.lfUnderline = static_cast<BYTE>(underline);
    if (weight != keep)
        fontDescription.lfWeight = weight;
    if (italic != keep)
        fontDescription.lfItalic = static_cast<BYTE>(italic);
    fontDescription.lfCharSet = ANSI_CHARSET;
    selectFont();
    // A control draws its text with the font it was last told of, so the window is informed as
    // well.
    if (window)
        SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
}

void SDevice::setBold(int bold)
{
    // The empty face and the keep values leave all but the weight unchanged.
    setFont("", keep, keep, keep, bold ? FW_BOLD : FW_NORMAL);
}

void SDevice::setOffset(int x, int y)
{
    if (x != keep)
        offsetX = x;
    if (y != keep)
        offsetY = y;
    // With a painting open the new offset applies at once; without one it waits for the next
    // applyMapMode.
    setZoomAndOffsetOnDC(nullptr);
}

void SDevice::setZoom(float x, float y)
{
    // A factor ends up positive: -0.5 becomes 0.5, and 0 becomes 1, since a zero scale could not
    // be inverted.
    auto factor = [](float requested, float current) {
        if (requested == keepZoom)
            return current;
        requested = std::fabs(requested);
        return requested == 0.0f ? 1.0f : requested;
    };
    zoomX = factor(x, zoomX);
    zoomY = factor(y, zoomY);
    setZoomAndOffsetOnDC(nullptr);
}

HBRUSH SDevice::getBackgroundBrush()
{
    // Each call replaces the brush, so a handle returned earlier is no longer valid afterwards.
    DeleteObject(backgroundBrush);
    backgroundBrush = backColor == -1 ? GetStockObject(NULL_BRUSH) : CreateSolidBrush(static_cast<COLORREF>(backColor));
    return backgroundBrush;
}

HBRUSH SDevice::getEraseBrush()
{
    // Without an erase colour of its own the device falls back on the application's brush, which
    // it does not own.
    return eraseBrush ? eraseBrush : application.getBackgroundBrush();
}

// --- GDI objects -----------------------------------------------------------------------------

// Each object is made anew only when its description changed. The new one is selected before
// the old one is deleted, so the DC never holds a deleted object.
void SDevice::selectFont()
{
    if (!font || std::memcmp(&fontDescription, &lastFontDescription, sizeof(LOGFONT)) != 0) {
        errno = 0;
        HFONT made = CreateFontIndirect(&fontDescription);
        if (!made)
            error.log(SString("Font konnte nicht erzeugt werden: ") + fontDescription.lfFaceName, errno);
        // If creation failed, the stock font takes the DC over, so the old font can still be
        // deleted.
        if (hdc)
            SelectObject(hdc, made ? made : GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        font = made;
        // Remembered even after a failure; font is null then, so the next call tries again.
        lastFontDescription = fontDescription;
    } else if (hdc) {
        SelectObject(hdc, font);
    }
    // Without a DC the call still leaves a usable font, which createCtrl and setFont rely on.
    if (!hdc)
        return;
    SetBkColor(hdc, static_cast<COLORREF>(backColor));
    SetTextColor(hdc, static_cast<COLORREF>(textColor));
    // Colour -1 means no background: in TRANSPARENT mode the colour set above has no effect on
    // text.
    SetBkMode(hdc, backColor == -1 ? TRANSPARENT : OPAQUE);
}

void SDevice::selectPen()
{
    // penMadeFrom records what the current pen was built from, so drawing many lines in one colour
    // makes one pen.
    if (!pen || std::memcmp(&penDescription, &penMadeFrom, sizeof(LOGPEN)) != 0) {
        HPEN made = CreatePenIndirect(&penDescription);
        if (hdc && made)
            SelectObject(hdc, made);
        DeleteObject(pen);
        pen = made;
        penMadeFrom = penDescription;
    } else if (hdc) {
        SelectObject(hdc, pen);
    }
}

void SDevice::selectBrush()
{
    if (!brush || fillColor != brushMadeFrom) {
        // The null brush leaves shapes unfilled. It is a stock object, and DeleteObject does it no
        // harm later.
        HBRUSH made = fillColor == -1 ? GetStockObject(NULL_BRUSH) : CreateSolidBrush(static_cast<COLORREF>(fillColor));
        if (hdc && made)
            SelectObject(hdc, made);
        DeleteObject(brush);
        brush = made;
        brushMadeFrom = fillColor;
    } else if (hdc) {
        SelectObject(hdc, brush);
    }
}

void SDevice::deleteObjects()
{
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
    // Null pointers make the next select call create the objects anew.
    pen = nullptr;
    brush = nullptr;
    font = nullptr;
}

// --- mapping ---------------------------------------------------------------------------------

void SDevice::applyMapMode(HDC target)
{
    if (!target)
        target = hdc;
    // Mode 0 leaves the DC's own mapping mode in place.
    if (mapMode != 0)
        SetMapMode(target, mapMode);
    // Must come before the transform, because SetWorldTransform fails on a DC that is not in
    // advanced mode.
    SetGraphicsMode(target, graphicsMode);
    setZoomAndOffsetOnDC(target);
}

void SDevice::setZoomAndOffsetOnDC(HDC target)
{
    if (!target)
        target = hdc;
    if (!target)
        return;
    // Compatible mode has no world transform, so the offset moves the window origin and zoom is
    // ignored. With offsetX 50, logical x 50 appears at device x 0.
    if (graphicsMode == GM_COMPATIBLE) {
        SetWindowOrgEx(target, offsetX, offsetY, nullptr);
        return;
    }
    XFORM transform{1, 0, 0, 1, 0, 0};
    // Starts from the DC's present transform, so parts not set below keep their values.
    GetWorldTransform(target, &transform);
    if (zoomX != 0)
        transform.eM11 = zoomX;
    if (zoomY != 0)
        transform.eM22 = zoomY;
    // The shift is scaled along with the drawing: zoomX 2 and offsetX 50 give eDx -100, so x 50
    // maps to 2 * 50 - 100 = 0. Vertically the sign is reversed, so offsetY 30 brings y -30 to 0.
    transform.eDx = -offsetX * transform.eM11;
    transform.eDy = offsetY * transform.eM22;
    errno = 0;
    if (!SetWorldTransform(target, &transform)) {
        // Read before logging, which could change errno.
        int code = errno;
        error.log("SetWorldTransform-Error in SDevice::setZoomAndOffsetOnDC()", code);
        debug.printf("!!! SetWorldTransform-Error in SDevice::setZoomAndOffsetOnDC(): Error=%d, %f,%f", code,
                     static_cast<double>(transform.eM11), static_cast<double>(transform.eM22));
    }
}

// --- drawing ---------------------------------------------------------------------------------

int SDevice::checkPainting(const char* operation)
{
    // hdc is set just between beginPaint and endPaint. The drawing methods that ask here return on
    // 0, so a misplaced call is logged and draws nothing.
    if (hdc)
        return 1;
    SString text = "Es wurde ein SDevice::";
    text += operation;
    text += "(..) außerhalb von onPaint(..) bzw. ohne vorheriges SDevice::beginPaint(..) verwendet.";
    error.log(text, 0);
    return 0;
}

void SDevice::textOut(int x, int y, const char* text, int length)
{
    if (!checkPainting("textOut"))
        return;
    // Brings font and text colours changed since the last output into the DC.
    selectFont();
    TextOut(hdc, x, y, text, length);
}

void SDevice::textOut(int x, int y, const SString& text)
{
    textOut(x, y, text, text.getLength());
}

int SDevice::drawText(SRect& rect, const SString& text, const SString& flagLetters)
{
    if (!checkPainting("drawText"))
        return 0;
    // With y growing upwards a positive height would turn the rectangle over. The correction is
    // written to the caller's rect, so a second call with it passes without a message.
    if (rect.height > 0 && yAxisUp(mapMode)) {
        SString message =
            "Es wurde SDevice::drawText(..) mit falschen Vorzeichen in SRect::height verwendet.\r\n(Text: '";
        message.append(text, prefixBytes(text, 15));
        message += "...')";
        error.log(message, 0);
        rect.height = -rect.height;
    }
    // The letters can be combined: "hv" centres in both directions.
    UINT format = 0;
    if (flagLetters.find('r') >= 0)
        format |= DT_RIGHT;
    if (flagLetters.find('b') >= 0)
        format |= DT_BOTTOM;
    // DT_VCENTER works for single-line text alone, so both flags go together.
    if (flagLetters.find('v') >= 0)
        format |= DT_SINGLELINE | DT_VCENTER;
    if (flagLetters.find('h') >= 0)
        format |= DT_CENTER;
    if (flagLetters.find('w') >= 0)
        format |= DT_WORDBREAK;
    if (flagLetters.find('e') >= 0)
        format |= DT_WORD_ELLIPSIS;
    selectFont();
    RECT area = toRECT(rect);
    // DrawText reports a negative height when y grows upwards; callers get a plain size.
    return std::abs(DrawText(hdc, text, text.getLength(), &area, format));
}

void SDevice::line(int x1, int y1, int x2, int y2, int colour)
{
    if (!checkPainting("line"))
        return;
    // The colour stays in the pen description and holds for later drawing too.
    if (colour != keep)
        penDescription.lopnColor = static_cast<COLORREF>(colour);
    selectPen();
    MoveToEx(hdc, x1, y1, nullptr);
    LineTo(hdc, x2, y2);
}

void SDevice::rectangle(const SRect& rect, int penColour, int fillColour)
{
    if (!checkPainting("rectangle"))
        return;
    // setPen selects the pen itself, but setFillColor just stores the colour, so selectBrush has
    // to follow. Both colours remain set for later shapes.
    setPen(penColour, keep, keep);
    setFillColor(fillColour);
    selectBrush();
    Rectangle(hdc, rect.x, rect.y, rect.getRight(), rect.getBottom());
}

void SDevice::ellipse(const SRect& rect, int penColour, int fillColour)
{
    if (!checkPainting("ellipse"))
        return;
    setPen(penColour, keep, keep);
    setFillColor(fillColour);
    selectBrush();
    Ellipse(hdc, rect.x, rect.y, rect.getRight(), rect.getBottom());
}

void SDevice::roundRect(const SRect& rect, const SSize& corner, int penColour, int fillColour)
{
    if (!checkPainting("roundRect"))
        return;
    setPen(penColour, keep, keep);
    setFillColor(fillColour);
    selectBrush();
    // The corner values are the full width and height of the rounding ellipse, not its radii.
    RoundRect(hdc, rect.x, rect.y, rect.getRight(), rect.getBottom(), corner.width, corner.height);
}

void SDevice::fillRectangle(const SRect& rect, int colour)
{
    if (!checkPainting("fillRectangle"))
        return;
    setFillColor(colour);
    // FillRect draws no outline. The colour becomes the current fill colour, and with -1 the null
    // brush leaves the area untouched.
    selectBrush();
    RECT area = toRECT(rect);
    FillRect(hdc, &area, brush);
}

SSize SDevice::getTextSize(const SString& text)
{
    if (!checkPainting("getTextSize"))
        return SSize();
    SIZE size{0, 0};
    // Measures with the font the DC holds now, so the wanted font must have been selected before.
    GetTextExtentPoint32(hdc, text, text.getLength(), &size);
    return SSize(size.cx, size.cy);
}

int SDevice::getLineHeight(int withLeading)
{
    if (!checkPainting("getLineHeight"))
        return 0;
    TEXTMETRIC metrics;
    if (!GetTextMetrics(hdc, &metrics))
        return 0;
    // tmHeight covers ascent and descent; external leading is the extra gap between lines.
    return metrics.tmHeight + (withLeading ? metrics.tmExternalLeading : 0);
}

void SDevice::bezier(const SPoint& start, const SPoint& end, const SPoint& control1, const SPoint& control2,
                     int width, int colour)
{
    setPen(colour, width, PS_SOLID);
    // PolyBezier wants the end point last, whereas the parameters name it second.
    POINT points[] = {{start.x, start.y}, {control1.x, control1.y}, {control2.x, control2.y}, {end.x, end.y}};
    PolyBezier(hdc, points, 4);
}

void SDevice::pie(const SRect& rect, int startAngle, int endAngle, int direction, int penWidth, int penColour,
                  int fillColour)
{
    const double pi = 3.14159265358979323846;
    POINT centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
    // Angles are degrees from the top, clockwise where y grows downwards. In a 100 by 100
    // rectangle at 0,0, angle 0 gives (50, 0) and angle 90 gives (100, 50).
    auto at = [&](int angle) {
        return POINT{centre.x + static_cast<LONG>(std::trunc(std::sin(angle * pi / 180) * rect.width / 2.0)),
                     centre.y - static_cast<LONG>(std::trunc(std::sin((90 - angle) * pi / 180) * rect.height / 2.0))};
    };
    POINT start = at(startAngle), end = at(endAngle);
    int oldDirection = SetArcDirection(hdc, direction);
    setPen(penColour, penWidth, PS_SOLID);
    setFillColor(fillColour);
    selectBrush();
    // Pie draws a whole ellipse when both points coincide, so an empty slice becomes a single
    // radius. Angles 0 and 360 differ as numbers and do give the full ellipse.
    if (startAngle == endAngle) {
        MoveToEx(hdc, centre.x, centre.y, nullptr);
        LineTo(hdc, start.x, start.y);
    } else {
        Pie(hdc, rect.x, rect.y, rect.getRight(), rect.getBottom(), start.x, start.y, end.x, end.y);
    }
    // The direction belongs to the DC and would affect later arcs.
    SetArcDirection(hdc, oldDirection);
}

// Runs a measurement inside an open painting, or opens a short one on the window's DC so that
// mapping and font match real drawing. On false the measurement has not run, and the caller's
// preset values stand.
bool SDevice::measure(const std::function<void()>& measurement)
{
    HDC taken = nullptr;
    if (!hdc) {
        // Without a window the device has nothing to measure with.
        taken = window ? GetDC(window) : nullptr;
        if (!taken)
            return false;
        beginPaint(taken);
    }
    selectFont();
    measurement();
    if (taken) {
        // Restores the DC's state, so it must come before the DC is released.
        endPaint();
        ReleaseDC(window, taken);
    }
    return true;
}

SSize SDevice::getMaxCharSize()
{
    debug.print(SString("getMaxCharSize() beginn ") + ownerPrefix());
    // The size returned when nothing can be measured.
    SSize size(300, 500);
    measure([&] {
        TEXTMETRIC metrics{};
        GetTextMetrics(hdc, &metrics);
        // Despite its name, TMPF_FIXED_PITCH is set for fonts of variable width. Those report
        // their widest character; for a fixed font the average is the width.
        size.set((metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) ? metrics.tmMaxCharWidth : metrics.tmAveCharWidth,
                 metrics.tmHeight);
    });
    return size;
}

int SDevice::getInkAboveCell(const SString& text)
{
    int rise = 0;
    measure([&] { rise = platform::inkAboveCell(hdc, text); });
    return rise;
}

// --- coordinates -----------------------------------------------------------------------------

HDC SDevice::conversionDC(int* taken)
{
    *taken = 0;
    // An open DC already has its mapping and stays with the painting cycle, so taken remains 0 and
    // releaseConversionDC leaves it alone.
    if (hdc)
        return hdc;
    HDC dc = GetDC(window);
    if (!dc)
        return nullptr;
    // A borrowed DC starts with default mapping, and converting without this would ignore mode,
    // zoom and offset.
    applyMapMode(dc);
    *taken = 1;
    return dc;
}

void SDevice::releaseConversionDC(HDC dc, int taken)
{
    if (!taken)
        return;
    deleteObjects();
    ReleaseDC(window, dc);
}

POINT SDevice::convert(POINT point, int toDevice)
{
    int taken;
    HDC dc = conversionDC(&taken);
    // A failed conversion yields the origin, the same as a real result of 0,0.
    if (!dc)
        return POINT{0, 0};
    if (toDevice)
        LPtoDP(dc, &point, 1);
    else
        DPtoLP(dc, &point, 1);
    releaseConversionDC(dc, taken);
    return point;
}

SRect SDevice::logicalToDevice(const SRect& rect)
{
    // Both corners are converted and the size is their difference, so rectangles that share an
    // edge still do afterwards. In modes with y upwards the height changes its sign.
    POINT a = convert(POINT{rect.x, rect.y}, 1);
    POINT b = convert(POINT{rect.getRight(), rect.getBottom()}, 1);
    return SRect(a.x, a.y, b.x - a.x, b.y - a.y, 0);
}

SRect SDevice::deviceToLogical(const SRect& rect)
{
    POINT a = convert(POINT{rect.x, rect.y}, 0);
    POINT b = convert(POINT{rect.getRight(), rect.getBottom()}, 0);
    return SRect(a.x, a.y, b.x - a.x, b.y - a.y, 0);
}

SPoint SDevice::logicalToDevice(const SPoint& point)
{
    POINT p = convert(POINT{point.x, point.y}, 1);
    return SPoint(p.x, p.y);
}

SPoint SDevice::deviceToLogical(const SPoint& point)
{
    POINT p = convert(POINT{point.x, point.y}, 0);
    return SPoint(p.x, p.y);
}

int SDevice::logicalToDeviceX(int v)
{
    // Converts a position, offset included: with offsetX 50 in MM_TEXT, 80 becomes 30. For a
    // length, take the difference of two converted positions.
    return convert(POINT{v, 0}, 1).x;
}

int SDevice::logicalToDeviceY(int v)
{
    return convert(POINT{0, v}, 1).y;
}

int SDevice::deviceToLogicalX(int v)
{
    return convert(POINT{v, 0}, 0).x;
}

int SDevice::deviceToLogicalY(int v)
{
    return convert(POINT{0, v}, 0).y;
}
