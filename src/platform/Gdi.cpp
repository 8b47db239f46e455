// Device contexts, objects, coordinates, shapes and blits over cairo.
//
// Shapes are drawn in device space without anti-aliasing, as the Windows GDI draws them: the
// logical coordinates are mapped (world transform, then map mode) and the result is filled or
// stroked in device space.
#include "platform/Gdi.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/DeviceContext.h"
#include "platform/GdiPaint.h"

namespace {

// Turns drawing calls on a device context into cairo operations. A shape call maps its logical
// coordinates with logicalToDevice, builds a path between beginDeviceDrawing and endDeviceDrawing,
// and strokeAndFill paints it with the selected brush and pen; the base matrix then carries device
// space to the cairo target. Selected objects, colours, map mode and origins live in the context's
// DcState, which SaveDC and RestoreDC stack together with cairo's own state. Objects count the
// states that hold them, and DeleteObject relies on that count. Plain rectangle fills take a
// shorter way that remembers the last filled area.
HGDIOBJ__ makeStockPen(COLORREF colour, UINT style)
{
    HGDIOBJ__ pen{HGDIOBJ__::Pen};
    pen.stock = true;
    pen.pen = LOGPEN{style, POINT{1, 0}, colour};
    return pen;
}

HGDIOBJ__ makeStockBrush(COLORREF colour, bool hollow)
{
    HGDIOBJ__ brush{HGDIOBJ__::Brush};
    brush.stock = true;
    brush.brushColour = colour;
    brush.hollow = hollow;
    return brush;
}

HGDIOBJ__ makeStockFont(LONG height)
{
    HGDIOBJ__ font{HGDIOBJ__::Font};
    font.stock = true;
    font.font.lfHeight = height;
    font.font.lfWeight = FW_NORMAL;
    return font;
}

// The position in this table is the index GetStockObject takes, so entries must not be moved.
// Entries 9 to 12 and 14 to 16 only fill gaps: their stock flag stays false, which makes
// GetStockObject answer null for them.
HGDIOBJ__ stockObjects[] = {
    makeStockBrush(0xFFFFFF, false), makeStockBrush(0xC0C0C0, false), makeStockBrush(0x808080, false),
    makeStockBrush(0x404040, false), makeStockBrush(0x000000, false), makeStockBrush(0, true),
    makeStockPen(0xFFFFFF, PS_SOLID), makeStockPen(0x000000, PS_SOLID), makeStockPen(0, PS_NULL),
    HGDIOBJ__{HGDIOBJ__::Pen}, HGDIOBJ__{HGDIOBJ__::Pen}, HGDIOBJ__{HGDIOBJ__::Pen},
    HGDIOBJ__{HGDIOBJ__::Pen}, makeStockFont(-16), HGDIOBJ__{HGDIOBJ__::Pen},
    HGDIOBJ__{HGDIOBJ__::Pen}, HGDIOBJ__{HGDIOBJ__::Pen}, makeStockFont(-12),
};

// Shared by the contexts that have no bitmap selected: they need a live cairo context to measure
// with, though there is nothing to draw on.
cairo_surface_t* measuringSurface()
{
    static const platform::SurfacePtr surface{cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)};
    return surface.get();
}

// A new cairo context starts with an identity matrix, no clip and no saved states. What was
// remembered about the old target, its clip extents and last fill, is therefore forgotten here. A
// null bitmap binds the measuring surface.
void bindBitmap(HDC dc, HGDIOBJ bitmap)
{
    dc->cairo.reset(cairo_create(bitmap ? bitmap->surface.get() : measuringSurface()));
    dc->clip.known = false;
    dc->lastFill.valid = false;
}

bool drawsAnywhere(HDC dc)
{
    return dc && dc->cairo;
}

// Paints the current path and uses it up. The interior goes first so that the outline lies over
// it, and open shapes pass false to get the outline alone. The caller must have called
// beginDeviceDrawing, because line width and dash are set here and undone only by
// endDeviceDrawing.
void strokeAndFill(HDC dc, bool closedShape)
{
    cairo_t* cr = dc->cairo.get();
    const DcState& state = dc->state;
    if (closedShape && state.brush && !state.brush->hollow) {
        platform::setSourceColour(cr, state.brush->brushColour);
        cairo_fill_preserve(cr);
    }
    if (state.pen && state.pen->pen.lopnStyle != PS_NULL) {
        platform::setSourceColour(cr, state.pen->pen.lopnColor);
        cairo_set_line_width(cr, platform::penWidth(dc));
        platform::setDash(cr, state.pen->pen.lopnStyle);
        cairo_stroke(cr);
    }
    // With a null pen nothing has consumed the path, and cairo_restore does not bring back an
    // earlier one: left here, it would be painted again with the next shape.
    cairo_new_path(cr);
}

}  // namespace

namespace platform {

void setSourceColour(cairo_t* cairo, COLORREF colour)
{
    // Editors paint thousands of cells a frame in a handful of colours: their patterns are kept.
    thread_local std::unordered_map<COLORREF, PatternPtr> patterns;
    // The high byte is not part of the colour; dropping it keeps one colour from taking two cache
    // entries.
    colour &= 0xFFFFFF;
    auto found = patterns.find(colour);
    if (found == patterns.end()) {
        // The cache is emptied whole at 256 colours, which bounds its size without tracking use.
        // Patterns still set as a source survive, since cairo holds its own reference to them.
        if (patterns.size() >= 256)
            patterns.clear();
        PatternPtr pattern{cairo_pattern_create_rgb(GetRValue(colour) / 255.0, GetGValue(colour) / 255.0,
                                                    GetBValue(colour) / 255.0)};
        found = patterns.emplace(colour, std::move(pattern)).first;
    }
    cairo_set_source(cairo, found->second.get());
}

// Lengths alternate between drawn and left out, in device units whatever the pen's width:
// PS_DASHDOT draws 6, skips 2, draws 1, skips 2. Any other style clears the dash pattern.
void setDash(cairo_t* cairo, UINT style)
{
    static const double dash[] = {6, 2};
    static const double dot[] = {1, 1};
    static const double dashDot[] = {6, 2, 1, 2};
    static const double dashDotDot[] = {6, 2, 1, 2, 1, 2};
    switch (style) {
    case PS_DASH: cairo_set_dash(cairo, dash, 2, 0); break;
    case PS_DOT: cairo_set_dash(cairo, dot, 2, 0); break;
    case PS_DASHDOT: cairo_set_dash(cairo, dashDot, 4, 0); break;
    case PS_DASHDOTDOT: cairo_set_dash(cairo, dashDotDot, 6, 0); break;
    default: cairo_set_dash(cairo, nullptr, 0, 0); break;
    }
}

// Gives the device units per logical unit on each axis, with the sign telling the direction. The
// world transform and the origins are left to logicalToDevice.
void pageScale(HDC dc, double* sx, double* sy)
{
    const DcState& state = dc->state;
    // The metric and English modes count fractions of an inch at the device's own resolution.
    double perInch = 0;
    // For example, MM_LOMETRIC on a 96 dpi context scales by 96 / 254, so 254 units (one inch)
    // cover 96 device units. Zero means that the mode has no fixed unit.
    switch (state.mapMode) {
    case MM_LOMETRIC: perInch = 254.0; break;
    case MM_HIMETRIC: perInch = 2540.0; break;
    case MM_LOENGLISH: perInch = 100.0; break;
    case MM_HIENGLISH: perInch = 1000.0; break;
    case MM_TWIPS: perInch = 1440.0; break;
    default: break;
    }
    // In these modes y points up while device y points down, hence the negative vertical scale.
    if (perInch > 0) {
        *sx = dc->resolution.dotsPerInchX / perInch;
        *sy = -dc->resolution.dotsPerInchY / perInch;
        return;
    }
    switch (state.mapMode) {
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: {
        *sx = state.windowExt.cx ? static_cast<double>(state.viewportExt.cx) / state.windowExt.cx : 1.0;
        *sy = state.windowExt.cy ? static_cast<double>(state.viewportExt.cy) / state.windowExt.cy : 1.0;
        // Both axes take the smaller magnitude and keep their own sign. Window extents 100 by 100
        // with viewport extents 200 by -50 give 2 and -0.5 at first, then 0.5 and -0.5.
        if (state.mapMode == MM_ISOTROPIC) {
            double scale = std::min(std::fabs(*sx), std::fabs(*sy));
            *sx = std::copysign(scale, *sx);
            *sy = std::copysign(scale, *sy);
        }
        return;
    }
    default: *sx = 1.0; *sy = 1.0; return;
    }
}

// Combines world transform, window origin, scale and viewport origin, in that order. In MM_TEXT
// with window origin 10 and viewport origin 5, a logical x of 30 becomes 30 - 10 + 5 = 25. The
// base matrix is not included: cairo applies it when drawing, and code that reads pixels directly
// must apply it itself.
cairo_matrix_t logicalToDevice(HDC dc)
{
    const DcState& state = dc->state;
    double sx, sy;
    pageScale(dc, &sx, &sy);
    // A stored world transform counts only in GM_ADVANCED; after a switch back to GM_COMPATIBLE it
    // is kept but ignored.
    XFORM w = state.graphicsMode == GM_ADVANCED ? state.world : XFORM{1, 0, 0, 1, 0, 0};
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, sx * w.eM11, sy * w.eM12, sx * w.eM21, sy * w.eM22,
                      sx * (w.eDx - state.windowOrg.x) + state.viewportOrg.x,
                      sy * (w.eDy - state.windowOrg.y) + state.viewportOrg.y);
    return matrix;
}

void toDevice(HDC dc, double* x, double* y)
{
    cairo_matrix_t matrix = logicalToDevice(dc);
    cairo_matrix_transform_point(&matrix, x, y);
}

// Measures the device length of one vertical logical unit. As a length it stays positive when y is
// mirrored and correct when the world transform rotates.
double deviceScaleY(HDC dc)
{
    cairo_matrix_t matrix = logicalToDevice(dc);
    double x = 0, y = 1;
    cairo_matrix_transform_distance(&matrix, &x, &y);
    return std::hypot(x, y);
}

// A pen is never thinner than one device unit, so a width of 0 still draws. Width 10 in
// MM_LOMETRIC at 96 dpi gives 10 * 96 / 254 = 3.78, rounded to 4. The y member of lopnWidth is not
// used.
double penWidth(HDC dc)
{
    if (!dc->state.pen)
        return 1.0;
    return std::max(1.0, std::round(dc->state.pen->pen.lopnWidth.x * deviceScaleY(dc)));
}

// The device rectangle of logical corners, ordered, in whole pixels.
void deviceRect(HDC dc, double left, double top, double right, double bottom, double* x1, double* y1, double* x2,
                double* y2)
{
    // Only these two corners are mapped, and the result is always an upright box. A mirrored axis
    // swaps them, which is why the minimum and maximum are taken after the mapping.
    double ax = left, ay = top, bx = right, by = bottom;
    toDevice(dc, &ax, &ay);
    toDevice(dc, &bx, &by);
    *x1 = std::round(std::min(ax, bx));
    *y1 = std::round(std::min(ay, by));
    *x2 = std::round(std::max(ax, bx));
    *y2 = std::round(std::max(ay, by));
}

// Spares cairo the matrix change in the usual case where it is already set. Comparing bytes can at
// worst report a difference between equal values such as 0 and -0, which costs one needless set.
void useBaseMatrix(HDC dc)
{
    cairo_matrix_t current;
    cairo_get_matrix(dc->cairo.get(), &current);
    if (std::memcmp(&current, &dc->base, sizeof current) != 0)
        cairo_set_matrix(dc->cairo.get(), &dc->base);
}

// Whole pixels need no anti-aliasing and no saved state: editors fill thousands of cells a paint.
void fillDeviceRect(HDC dc, double x, double y, double width, double height, COLORREF colour)
{
    // beginDeviceDrawing is left out on purpose: besides its save and restore, it would drop the
    // record of the last fill. Coordinates must already be whole device units, as deviceRect gives
    // them, or the edges would be blended.
    cairo_t* cr = dc->cairo.get();
    useBaseMatrix(dc);
    setSourceColour(cr, colour);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    // The record is kept in device space, so it still holds when the map mode or an origin changes
    // before the next text call.
    dc->lastFill = {true, x, y, x + width, y + height, colour & 0xFFFFFF};
}

// True when the rectangle lies wholly inside the last fill and has its colour. After a fill from
// (0, 0) to (80, 16), a cell at x 8 with width 8 and height 16 needs no background of its own.
bool filledAlready(HDC dc, double x, double y, double width, double height, COLORREF colour)
{
    const auto& last = dc->lastFill;
    return last.valid && last.colour == (colour & 0xFFFFFF) && x >= last.left && y >= last.top &&
           x + width <= last.right && y + height <= last.bottom;
}

// Opens a bracket that endDeviceDrawing must close on every path out, or cairo's saved states pile
// up. What is set in between (matrix, clip, operator, dash) ends with it, but the path does not.
void beginDeviceDrawing(HDC dc)
{
    // What is drawn next may cover the last filled area, so its colour can no longer be relied on.
    dc->lastFill.valid = false;
    cairo_t* cr = dc->cairo.get();
    cairo_save(cr);
    cairo_set_matrix(cr, &dc->base);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
}

void endDeviceDrawing(HDC dc)
{
    cairo_restore(dc->cairo.get());
}

}  // namespace platform

using platform::beginDeviceDrawing;
using platform::deviceRect;
using platform::endDeviceDrawing;
using platform::toDevice;

// --- contexts --------------------------------------------------------------------------------

HDC GetDC(HWND)
{
    // The window is not looked at: the context stands on the measuring surface, so it serves for
    // measuring and for mapping coordinates, and nothing drawn through it reaches a window.
    HDC dc = platform::createContextFor(nullptr);
    bindBitmap(dc, nullptr);
    return dc;
}

// Deletes the context just as DeleteDC does, so the handle must not be used afterwards. The answer
// is 1 even for a null context.
int ReleaseDC(HWND, HDC dc)
{
    platform::deleteContext(dc);
    return 1;
}

HDC CreateCompatibleDC(HDC)
{
    HDC dc = platform::createContextFor(nullptr);
    // This flag lets SelectObject accept a bitmap and makes RestoreDC bind the restored one. Until
    // a bitmap is selected, the context stands on the measuring surface.
    dc->memory = true;
    bindBitmap(dc, nullptr);
    return dc;
}

BOOL DeleteDC(HDC dc)
{
    if (!dc)
        return FALSE;
    platform::deleteContext(dc);
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (!dc)
        return 0;
    const DeviceResolution& resolution = dc->resolution;
    switch (index) {
    case LOGPIXELSX: return static_cast<int>(std::lround(resolution.dotsPerInchX));
    case LOGPIXELSY: return static_cast<int>(std::lround(resolution.dotsPerInchY));
    case PHYSICALWIDTH: return resolution.physicalSize.cx;
    case PHYSICALHEIGHT: return resolution.physicalSize.cy;
    case PHYSICALOFFSETX: return resolution.physicalOffset.x;
    case PHYSICALOFFSETY: return resolution.physicalOffset.y;
    default: return 0;
    }
}

// Returns the number of the new level, counted from 1, which RestoreDC accepts later.
int SaveDC(HDC dc)
{
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    // The copy on the stack holds the same objects as the current state, so each is counted once
    // more; without that, an object waiting in a saved state could be deleted.
    platform::countSelections(dc->state, 1);
    if (dc->cairo)
        cairo_save(dc->cairo.get());
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC dc, int saved)
{
    if (!dc)
        return FALSE;
    int count = static_cast<int>(dc->saved.size());
    // A negative number counts back from the newest level. With three saved, -1 gives level 3 and
    // undoes one save, while -3 gives level 1 and undoes all three.
    int level = saved < 0 ? count + saved + 1 : saved;
    if (level < 1 || level > count)
        return FALSE;
    // The named level is restored and removed as well: with three saved and level 2 asked for,
    // levels 3 and 2 are popped and one remains.
    while (static_cast<int>(dc->saved.size()) >= level) {
        // The saved state's objects are counted already; the replaced state lets go of its own.
        platform::countSelections(dc->state, -1);
        dc->state = dc->saved.back();
        dc->saved.pop_back();
        if (dc->cairo)
            cairo_restore(dc->cairo.get());
    }
    // Selecting a bitmap after SaveDC replaced the cairo context by one without that save, so the
    // restores above had nothing to match there. Binding again gives a fresh cairo context on the
    // bitmap the restored state names.
    if (dc->memory)
        bindBitmap(dc, dc->state.bitmap);
    return TRUE;
}

// --- objects ---------------------------------------------------------------------------------

HPEN CreatePen(UINT style, int width, COLORREF colour)
{
    LOGPEN pen{style, POINT{width, 0}, colour};
    return CreatePenIndirect(&pen);
}

HPEN CreatePenIndirect(const LOGPEN* description)
{
    if (!description)
        return nullptr;
    auto* pen = new HGDIOBJ__{HGDIOBJ__::Pen};
    pen->pen = *description;
    return pen;
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    auto* brush = new HGDIOBJ__{HGDIOBJ__::Brush};
    brush->brushColour = colour & 0xFFFFFF;
    return brush;
}

HFONT CreateFontIndirect(const LOGFONT* description)
{
    if (!description)
        return nullptr;
    auto* font = new HGDIOBJ__{HGDIOBJ__::Font};
    font->font = *description;
    // The caller's face name may fill the whole array without a closing NUL.
    font->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return font;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* bitmap = new HGDIOBJ__{HGDIOBJ__::Bitmap};
    bitmap->surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    // cairo reports a failed creation through the surface's status, not by a null pointer; a size
    // beyond its limits ends here.
    if (cairo_surface_status(bitmap->surface.get()) != CAIRO_STATUS_SUCCESS) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

HGDIOBJ GetStockObject(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(stockObjects)))
        return nullptr;
    HGDIOBJ object = &stockObjects[index];
    return object->stock ? object : nullptr;
}

// Puts the object into the slot of its kind and returns what was there, which callers keep to
// select back later. A context's bitmap slot starts empty, so the first bitmap selected returns
// null although it was accepted.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    // Only memory contexts take bitmaps: binding one replaces the cairo context, and any other
    // context would lose its real target.
    if (!dc || !object || (object->kind == HGDIOBJ__::Bitmap && !dc->memory))
        return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (object->kind) {
    case HGDIOBJ__::Pen: slot = &dc->state.pen; break;
    case HGDIOBJ__::Brush: slot = &dc->state.brush; break;
    case HGDIOBJ__::Font: slot = &dc->state.font; break;
    case HGDIOBJ__::Bitmap: slot = &dc->state.bitmap; break;
    }
    // Selecting the object that is already there lowers its count and raises it again, leaving it
    // unchanged.
    HGDIOBJ previous = std::exchange(*slot, object);
    if (previous && !previous->stock)
        --previous->selections;
    if (!object->stock)
        ++object->selections;
    if (object->kind == HGDIOBJ__::Bitmap)
        bindBitmap(dc, object);
    return previous;
}

// Ownership ends here for created objects. Stock objects report success and stay; null reports
// failure. After a refusal the object still belongs to the caller, who can delete it once it is
// deselected and no saved state holds it.
BOOL DeleteObject(HGDIOBJ object)
{
    if (!object || object->stock)
        return object != nullptr;
    // A context still holding it would draw with freed memory.
    if (object->selections > 0)
        return FALSE;
    delete object;
    return TRUE;
}

// Copies the description only if the buffer holds the whole structure, and returns the bytes
// written. Brushes have no description here and give 0.
int GetObject(HGDIOBJ object, int size, void* description)
{
    if (!object || !description)
        return 0;
    switch (object->kind) {
    case HGDIOBJ__::Bitmap: {
        if (size < static_cast<int>(sizeof(BITMAP)))
            return 0;
        // The bits pointer stays null: callers learn the size, row stride and depth, not where the
        // pixels are.
        BITMAP bitmap{0, cairo_image_surface_get_width(object->surface.get()), cairo_image_surface_get_height(object->surface.get()),
                      cairo_image_surface_get_stride(object->surface.get()), 1, 32, nullptr};
        std::memcpy(description, &bitmap, sizeof bitmap);
        return sizeof bitmap;
    }
    case HGDIOBJ__::Pen:
        if (size < static_cast<int>(sizeof(LOGPEN)))
            return 0;
        std::memcpy(description, &object->pen, sizeof(LOGPEN));
        return sizeof(LOGPEN);
    case HGDIOBJ__::Font:
        if (size < static_cast<int>(sizeof(LOGFONT)))
            return 0;
        std::memcpy(description, &object->font, sizeof(LOGFONT));
        return sizeof(LOGFONT);
    case HGDIOBJ__::Brush:
        return 0;
    }
    return 0;
}

// --- attributes ------------------------------------------------------------------------------

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    if (!dc)
        return CLR_INVALID;
    // The mask also keeps a colour returned later as the previous one from being mistaken for
    // CLR_INVALID.
    return std::exchange(dc->state.textColour, colour & 0xFFFFFF);
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->state.backColour, colour & 0xFFFFFF);
}

int SetBkMode(HDC dc, int mode)
{
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(dc->state.backMode, mode);
}

int SetArcDirection(HDC dc, int direction)
{
    if (!dc || (direction != AD_CLOCKWISE && direction != AD_COUNTERCLOCKWISE))
        return 0;
    return std::exchange(dc->state.arcDirection, direction);
}

// --- coordinates -----------------------------------------------------------------------------

int SetMapMode(HDC dc, int mode)
{
    // The range test takes the map modes to be consecutive numbers from MM_TEXT to MM_ANISOTROPIC.
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    return std::exchange(dc->state.mapMode, mode);
}

int GetMapMode(HDC dc)
{
    return dc ? dc->state.mapMode : 0;
}

int SetGraphicsMode(HDC dc, int mode)
{
    if (!dc || (mode != GM_COMPATIBLE && mode != GM_ADVANCED))
        return 0;
    return std::exchange(dc->state.graphicsMode, mode);
}

int GetGraphicsMode(HDC dc)
{
    return dc ? dc->state.graphicsMode : 0;
}

namespace {

BOOL setOrigin(HDC dc, POINT DcState::*origin, int x, int y, POINT* previous)
{
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->state.*origin;
    dc->state.*origin = POINT{x, y};
    return TRUE;
}

// Extents count in the scalable map modes only; in the others they are checked and kept as they are.
BOOL setExtent(HDC dc, SIZE DcState::*extent, int x, int y, SIZE* previous)
{
    if (!dc || x == 0 || y == 0)
        return FALSE;
    if (previous)
        *previous = dc->state.*extent;
    // The mode must therefore be set before the extents: under MM_TEXT the call returns TRUE and
    // changes nothing.
    if (dc->state.mapMode == MM_ISOTROPIC || dc->state.mapMode == MM_ANISOTROPIC)
        dc->state.*extent = SIZE{x, y};
    return TRUE;
}

void transformPoints(const cairo_matrix_t& matrix, POINT* points, int count)
{
    for (int i = 0; i < count; ++i) {
        double x = points[i].x, y = points[i].y;
        cairo_matrix_transform_point(&matrix, &x, &y);
        // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
        points[i] = POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
    }
}

}  // namespace

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous)
{
    return setOrigin(dc, &DcState::windowOrg, x, y, previous);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous)
{
    return setOrigin(dc, &DcState::viewportOrg, x, y, previous);
}

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous)
{
    return setExtent(dc, &DcState::windowExt, x, y, previous);
}

BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous)
{
    return setExtent(dc, &DcState::viewportExt, x, y, previous);
}

BOOL GetWorldTransform(HDC dc, XFORM* transform)
{
    if (!dc || !transform)
        return FALSE;
    *transform = dc->state.world;
    return TRUE;
}

BOOL SetWorldTransform(HDC dc, const XFORM* transform)
{
    // A transform with a zero determinant flattens the plane to a line or a point, and DPtoLP
    // could not invert it. Scales of 2 and 3 give 6 and pass; a horizontal scale of 0 without
    // shear fails. GM_ADVANCED must be set first.
    if (!dc || !transform || dc->state.graphicsMode != GM_ADVANCED ||
        transform->eM11 * transform->eM22 - transform->eM12 * transform->eM21 == 0.0f) {
        errno = EINVAL;
        return FALSE;
    }
    dc->state.world = *transform;
    return TRUE;
}

BOOL LPtoDP(HDC dc, POINT* points, int count)
{
    if (!dc || !points)
        return FALSE;
    transformPoints(platform::logicalToDevice(dc), points, count);
    return TRUE;
}

BOOL DPtoLP(HDC dc, POINT* points, int count)
{
    if (!dc || !points)
        return FALSE;
    cairo_matrix_t matrix = platform::logicalToDevice(dc);
    // The inversion works on a local copy, so when it fails the points are still as the caller
    // gave them.
    if (cairo_matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS)
        return FALSE;
    transformPoints(matrix, points, count);
    return TRUE;
}

// --- shapes ----------------------------------------------------------------------------------

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->state.position;
    dc->state.position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    if (!dc)
        return FALSE;
    POINT from = dc->state.position;
    // The position moves before the test for a target, so a chain of LineTo calls keeps its place
    // even where nothing is drawn.
    dc->state.position = POINT{x, y};
    if (!drawsAnywhere(dc))
        return FALSE;
    double ax = from.x, ay = from.y, bx = x, by = y;
    toDevice(dc, &ax, &ay);
    toDevice(dc, &bx, &by);
    ax = std::floor(ax) + 0.5; ay = std::floor(ay) + 0.5;
    bx = std::floor(bx) + 0.5; by = std::floor(by) + 0.5;
    // The line runs through the pixel centres and leaves out its end point, whichever way it
    // goes: shifting it back by half a pixel along its major axis puts both ends there.
    double major = std::max(std::fabs(bx - ax), std::fabs(by - ay));
    // From (0, 0) to (4, 0) the centres are 0.5 and 4.5 and the shift is 0.5, so the stroke runs
    // from 0 to 4 and covers pixels 0 to 3. When both ends share a pixel, major is 0 and must not
    // be divided by.
    double shiftX = major > 0 ? (bx - ax) / major / 2 : 0, shiftY = major > 0 ? (by - ay) / major / 2 : 0;
    beginDeviceDrawing(dc);
    cairo_move_to(dc->cairo.get(), ax - shiftX, ay - shiftY);
    cairo_line_to(dc->cairo.get(), bx - shiftX, by - shiftY);
    strokeAndFill(dc, false);
    endDeviceDrawing(dc);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    if (!drawsAnywhere(dc))
        return FALSE;
    double x1, y1, x2, y2;
    deviceRect(dc, left, top, right, bottom, &x1, &y1, &x2, &y2);
    beginDeviceDrawing(dc);
    // A stroke spreads half its width to each side of the path. For a box from 0 to 10 and a pen
    // of 1, the path runs from 0.5 to 9.5 and the stroke covers exactly 0 to 10. A pen wider than
    // the box shrinks the path to size 0, never below.
    double inset = platform::penWidth(dc) / 2.0;
    // The outline lies inside right and bottom, which the GDI excludes.
    cairo_rectangle(dc->cairo.get(), x1 + inset, y1 + inset, std::max(0.0, x2 - x1 - 2 * inset),
                    std::max(0.0, y2 - y1 - 2 * inset));
    strokeAndFill(dc, true);
    endDeviceDrawing(dc);
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    if (!drawsAnywhere(dc))
        return FALSE;
    double x1, y1, x2, y2;
    deviceRect(dc, left, top, right, bottom, &x1, &y1, &x2, &y2);
    if (x2 - x1 < 1 || y2 - y1 < 1)
        return TRUE;
    double inset = platform::penWidth(dc) / 2.0;
    beginDeviceDrawing(dc);
    cairo_t* cr = dc->cairo.get();
    cairo_save(cr);
    cairo_translate(cr, (x1 + x2) / 2, (y1 + y2) / 2);
    // A zero scale would leave the cairo context unusable.
    cairo_scale(cr, std::max((x2 - x1) / 2 - inset, 0.01), std::max((y2 - y1) / 2 - inset, 0.01));
    // A unit circle under the scale above becomes the ellipse: a box 20 wide with a pen of 1 gives
    // a horizontal radius of 10 - 0.5 = 9.5.
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path keeps its shape, but the scale has to go before the stroke, or the pen would be
    // stretched along with the circle.
    cairo_restore(cr);
    strokeAndFill(dc, true);
    endDeviceDrawing(dc);
    return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height)
{
    if (!drawsAnywhere(dc))
        return FALSE;
    double x1, y1, x2, y2;
    deviceRect(dc, left, top, right, bottom, &x1, &y1, &x2, &y2);
    // The inset is at most half the box, so the edges meet in the middle instead of crossing when
    // the pen is wide.
    double inset = std::min({platform::penWidth(dc) / 2.0, (x2 - x1) / 2, (y2 - y1) / 2});
    x1 += inset; y1 += inset; x2 -= inset; y2 -= inset;
    // Width and height are the full axes of the corner ellipse, hence the halving. Radii stop at
    // half the box, where opposite corners meet.
    double rx = std::min(std::fabs(width * platform::deviceScaleY(dc)) / 2, (x2 - x1) / 2);
    double ry = std::min(std::fabs(height * platform::deviceScaleY(dc)) / 2, (y2 - y1) / 2);
    beginDeviceDrawing(dc);
    cairo_t* cr = dc->cairo.get();
    // Starts without a current point, so that the first arc is not joined by a line to an earlier
    // one.
    cairo_new_sub_path(cr);
    auto corner = [&](double cx, double cy, double from) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
        cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
        cairo_restore(cr);
    };
    // The corners run clockwise on the screen from the top right, and cairo joins each arc to the
    // one before by a straight line, which makes the sides. Another order would cross them.
    corner(x2 - rx, y1 + ry, -M_PI / 2);
    corner(x2 - rx, y2 - ry, 0);
    corner(x1 + rx, y2 - ry, M_PI / 2);
    corner(x1 + rx, y1 + ry, M_PI);
    cairo_close_path(cr);
    strokeAndFill(dc, true);
    endDeviceDrawing(dc);
    return TRUE;
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    if (!drawsAnywhere(dc))
        return FALSE;
    double l, t, r, b;
    deviceRect(dc, left, top, right, bottom, &l, &t, &r, &b);
    // The two points only give directions from the centre; they need not lie on the ellipse.
    double sx = x1, sy = y1, ex = x2, ey = y2;
    toDevice(dc, &sx, &sy);
    toDevice(dc, &ex, &ey);
    double cx = (l + r) / 2, cy = (t + b) / 2;
    double inset = platform::penWidth(dc) / 2.0;
    double rx = (r - l) / 2 - inset, ry = (b - t) / 2 - inset;
    if (rx <= 0 || ry <= 0)
        return TRUE;
    // Angles on the unit circle of the ellipse, in device space (y down).
    double start = std::atan2((sy - cy) / ry, (sx - cx) / rx);
    // Dividing by the radii turns the ellipse into a circle. With radii 20 and 10, a point 20
    // right of and 10 below the centre gives atan2(1, 1), an eighth of a turn, which is the angle
    // cairo needs under the scale set below.
    double end = std::atan2((ey - cy) / ry, (ex - cx) / rx);
    // Counter-clockwise on the screen is the negative direction with y pointing down; a map
    // mode with y up mirrors the direction.
    double sxScale, syScale;
    platform::pageScale(dc, &sxScale, &syScale);
    bool counterClockwise = dc->state.arcDirection == AD_COUNTERCLOCKWISE;
    if (syScale < 0)
        counterClockwise = !counterClockwise;
    beginDeviceDrawing(dc);
    cairo_t* cr = dc->cairo.get();
    // Starting at the centre makes cairo draw the first straight edge to the arc; closing the path
    // draws the second.
    cairo_move_to(cr, cx, cy);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    if (counterClockwise)
        cairo_arc_negative(cr, 0, 0, 1, start, end);
    else
        cairo_arc(cr, 0, 0, 1, start, end);
    cairo_restore(cr);
    cairo_close_path(cr);
    strokeAndFill(dc, true);
    endDeviceDrawing(dc);
    return TRUE;
}

BOOL PolyBezier(HDC dc, const POINT* points, DWORD count)
{
    // A start point and three points for each curve make 4, 7, 10 and so on. The test for fewer
    // than 4 comes first because count is unsigned and 0 - 1 would wrap.
    if (!drawsAnywhere(dc) || !points || count < 4 || (count - 1) % 3 != 0)
        return FALSE;
    beginDeviceDrawing(dc);
    cairo_t* cr = dc->cairo.get();
    auto device = [&](const POINT& p, double* x, double* y) {
        *x = p.x;
        *y = p.y;
        toDevice(dc, x, y);
    };
    double x, y;
    device(points[0], &x, &y);
    cairo_move_to(cr, x + 0.5, y + 0.5);
    // Each curve starts where the last one ended, so with 7 points i takes the values 1 and 4.
    // Half a unit is added throughout to run through pixel centres.
    for (DWORD i = 1; i + 2 < count; i += 3) {
        double c1x, c1y, c2x, c2y, ex, ey;
        device(points[i], &c1x, &c1y);
        device(points[i + 1], &c2x, &c2y);
        device(points[i + 2], &ex, &ey);
        cairo_curve_to(cr, c1x + 0.5, c1y + 0.5, c2x + 0.5, c2y + 0.5, ex + 0.5, ey + 0.5);
    }
    strokeAndFill(dc, false);
    endDeviceDrawing(dc);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!drawsAnywhere(dc) || !rect || !brush || brush->kind != HGDIOBJ__::Brush)
        return 0;
    // A hollow brush paints nothing, and that counts as success.
    if (brush->hollow)
        return 1;
    double x1, y1, x2, y2;
    deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom, &x1, &y1, &x2, &y2);
    // Going through fillDeviceRect records the area, which lets a later text background of the
    // same colour be skipped.
    platform::fillDeviceRect(dc, x1, y1, x2 - x1, y2 - y1, brush->brushColour);
    return 1;
}

namespace {

// The image surface a context draws into, and the device offset of its target within it.
cairo_surface_t* imageTarget(HDC dc)
{
    if (!drawsAnywhere(dc))
        return nullptr;
    cairo_surface_t* target = cairo_get_target(dc->cairo.get());
    return cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE ? target : nullptr;
}

}  // namespace

COLORREF GetPixel(HDC dc, int x, int y)
{
    cairo_surface_t* surface = imageTarget(dc);
    if (!surface)
        return CLR_INVALID;
    double dx = x, dy = y;
    toDevice(dc, &dx, &dy);
    // The pixels are read from the surface directly, so the offset cairo would apply while drawing
    // is added by hand.
    cairo_matrix_transform_point(&dc->base, &dx, &dy);
    int px = static_cast<int>(std::floor(dx)), py = static_cast<int>(std::floor(dy));
    if (px < 0 || py < 0 || px >= cairo_image_surface_get_width(surface) || py >= cairo_image_surface_get_height(surface))
        return CLR_INVALID;
    // cairo may still hold drawing that has not reached the pixel memory.
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + py * cairo_image_surface_get_stride(surface);
    uint32_t pixel;
    std::memcpy(&pixel, row + px * 4, 4);
    // An RGB24 pixel has red in bits 16 to 23, a COLORREF has it in the lowest byte: pixel
    // 0x112233 is returned as 0x332211.
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour)
{
    if (!drawsAnywhere(dc))
        return CLR_INVALID;
    double dx = x, dy = y;
    toDevice(dc, &dx, &dy);
    beginDeviceDrawing(dc);
    platform::setSourceColour(dc->cairo.get(), colour);
    // One device unit is painted whatever the map mode's scale.
    cairo_rectangle(dc->cairo.get(), std::floor(dx), std::floor(dy), 1, 1);
    cairo_fill(dc->cairo.get());
    endDeviceDrawing(dc);
    return colour & 0xFFFFFF;
}

// --- blits -----------------------------------------------------------------------------------

BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD)
{
    // The raster operation is not looked at: every blit copies the source over the target.
    if (!drawsAnywhere(target) || !drawsAnywhere(source) || sourceWidth == 0 || sourceHeight == 0)
        return FALSE;
    double x1, y1, x2, y2, s1x, s1y, s2x, s2y;
    // The far edges are added as doubles, since x + width could overflow an int.
    deviceRect(target, x, y, static_cast<double>(x) + width, static_cast<double>(y) + height, &x1, &y1, &x2, &y2);
    deviceRect(source, sourceX, sourceY, static_cast<double>(sourceX) + sourceWidth,
               static_cast<double>(sourceY) + sourceHeight, &s1x, &s1y, &s2x, &s2y);
    if (s2x <= s1x || s2y <= s1y)
        return FALSE;
    // A zero scale would leave the target's cairo context unusable.
    if (x2 <= x1 || y2 <= y1)
        return TRUE;
    const double sourceW = s2x - s1x, sourceH = s2y - s1y;
    // The source origin is needed in the coordinates of its surface, because that surface is used
    // below without the source context's matrix.
    cairo_matrix_transform_point(&source->base, &s1x, &s1y);
    cairo_surface_t* from = cairo_get_target(source->cairo.get());
    platform::SurfacePtr copy;
    if (from == cairo_get_target(target->cairo.get())) {
        // Within one surface the source is read as it was before the copy, overlapping or not.
        copy.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::min(sourceW, 32767.0)),
                                              static_cast<int>(std::min(sourceH, 32767.0))));
        if (cairo_surface_status(copy.get()) != CAIRO_STATUS_SUCCESS)
            return FALSE;
        platform::CairoPtr cr{cairo_create(copy.get())};
        cairo_set_source_surface(cr.get(), from, -s1x, -s1y);
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr.get());
        from = copy.get();
        // The copy begins at the wanted part, so the source origin is now its top left corner.
        s1x = 0;
        s1y = 0;
    }
    beginDeviceDrawing(target);
    cairo_t* cr = target->cairo.get();
    // The clip confines the painting: with CAIRO_OPERATOR_SOURCE, an unclipped paint would also
    // clear the target outside the source image.
    cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
    cairo_clip(cr);
    cairo_translate(cr, x1, y1);
    // Source units are stretched to the target rectangle: a part 10 wide drawn 20 wide scales by
    // 2.
    cairo_scale(cr, (x2 - x1) / sourceW, (y2 - y1) / sourceH);
    cairo_set_source_surface(cr, from, -s1x, -s1y);
    // The filter belongs to the source pattern, so it can be set only after the source.
    // CAIRO_FILTER_NEAREST copies pixels unblended and keeps enlarged ones sharp.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    endDeviceDrawing(target);
    return TRUE;
}

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    return StretchBlt(target, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

BOOL TransparentBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, UINT transparent)
{
    cairo_surface_t* image = imageTarget(source);
    if (!image || !drawsAnywhere(target) || sourceWidth <= 0 || sourceHeight <= 0)
        return FALSE;
    // Copy the source part with the transparent colour's pixels made clear, then stretch it.
    platform::SurfacePtr keyedSurface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sourceWidth, sourceHeight)};
    cairo_surface_t* keyed = keyedSurface.get();
    if (cairo_surface_status(keyed) != CAIRO_STATUS_SUCCESS)
        return FALSE;
    cairo_surface_flush(image);
    const int stride = cairo_image_surface_get_stride(image);
    const int keyedStride = cairo_image_surface_get_stride(keyed);
    const unsigned char* data = cairo_image_surface_get_data(image);
    unsigned char* keyedData = cairo_image_surface_get_data(keyed);
    const int imageWidth = cairo_image_surface_get_width(image), imageHeight = cairo_image_surface_get_height(image);
    // Swaps red and blue to turn the COLORREF into the pixel layout of the image: 0x332211 becomes
    // 0x112233.
    const uint32_t key = ((transparent & 0xFF) << 16) | (transparent & 0xFF00) | ((transparent >> 16) & 0xFF);
    for (int row = 0; row < sourceHeight; ++row) {
        for (int column = 0; column < sourceWidth; ++column) {
            // The source position counts pixels of the image itself, without the source context's
            // map mode. The sums are made in 64 bits so that large offsets cannot overflow before
            // the range test.
            const int64_t sx = int64_t{sourceX} + column, sy = int64_t{sourceY} + row;
            uint32_t pixel = 0;
            if (sx >= 0 && sy >= 0 && sx < imageWidth && sy < imageHeight) {
                std::memcpy(&pixel, data + sy * stride + sx * 4, 4);
                // The unused high byte of the image's pixels is ignored in the comparison and
                // becomes full opacity in the copy. Matching pixels turn to 0, fully clear, like
                // those that lie outside the image.
                pixel = (pixel & 0xFFFFFF) == key ? 0 : (pixel | 0xFF000000);
            }
            std::memcpy(keyedData + row * keyedStride + column * 4, &pixel, 4);
        }
    }
    // The pixels were written behind cairo's back; it has to be told before it draws from the
    // surface.
    cairo_surface_mark_dirty(keyed);
    double x1, y1, x2, y2;
    deviceRect(target, x, y, static_cast<double>(x) + width, static_cast<double>(y) + height, &x1, &y1, &x2, &y2);
    if (x2 <= x1 || y2 <= y1)
        return TRUE;
    beginDeviceDrawing(target);
    cairo_t* cr = target->cairo.get();
    cairo_translate(cr, x1, y1);
    cairo_scale(cr, (x2 - x1) / sourceWidth, (y2 - y1) / sourceHeight);
    cairo_set_source_surface(cr, keyed, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // The default operator paints over the target, so clear pixels leave what is there. That is
    // why no clip or CAIRO_OPERATOR_SOURCE is used here.
    cairo_paint(cr);
    endDeviceDrawing(target);
    return TRUE;
}

namespace platform {

// The caller owns the bitmap and frees it with DeleteObject. Null means that the file could not be
// read as an image or that no surface of its size could be made.
HBITMAP loadBitmapFile(const char* path)
{
    if (!path)
        return nullptr;
    platform::ObjectPtr<GdkPixbuf> pixbuf{gdk_pixbuf_new_from_file(path, nullptr)};
    if (!pixbuf)
        return nullptr;
    HBITMAP bitmap =
        CreateCompatibleBitmap(nullptr, gdk_pixbuf_get_width(pixbuf.get()), gdk_pixbuf_get_height(pixbuf.get()));
    if (bitmap) {
        platform::CairoPtr cr{cairo_create(bitmap->surface.get())};
        gdk_cairo_set_source_pixbuf(cr.get(), pixbuf.get(), 0, 0);
        // The bitmap has no alpha and starts black, so transparent parts of the image are blended
        // against black.
        cairo_paint(cr.get());
    }
    return bitmap;
}

bool saveBitmapPng(HBITMAP bitmap, const char* path)
{
    // Only bitmaps have a surface, so an object of another kind gives false.
    return bitmap && bitmap->surface && path &&
           cairo_surface_write_to_png(bitmap->surface.get(), path) == CAIRO_STATUS_SUCCESS;
}

}  // namespace platform
