// Device contexts and drawing objects: the state behind HDC and HGDIOBJ handles.
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/Gdi.h"
#include "platform/GtkHolders.h"

struct HGDIOBJ__ {
    enum Kind { Pen, Brush, Font, Bitmap } kind;
    bool stock = false;
    int selections = 0;  // context states, saved ones included, that hold it; stock objects are not counted
    LOGPEN pen{};
    COLORREF brushColour = 0;
    bool hollow = false;
    LOGFONT font{};
    platform::SurfacePtr surface{};  // bitmaps: an RGB24 image surface
};

struct DcState {
    HGDIOBJ pen;
    HGDIOBJ brush;
    HGDIOBJ font;
    HGDIOBJ bitmap = nullptr;
    COLORREF textColour = 0;
    COLORREF backColour = 0xFFFFFF;
    int backMode = OPAQUE;
    int mapMode = MM_TEXT;
    int graphicsMode = GM_COMPATIBLE;
    int arcDirection = AD_COUNTERCLOCKWISE;
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
    XFORM world{1, 0, 0, 1, 0, 0};
    POINT position{0, 0};
};

// What a context draws on: its resolution and, on paper, the sheet's size and the printable
// area's offset on it, all in device units.
struct DeviceResolution {
    double dotsPerInchX = 96;
    double dotsPerInchY = 96;
    SIZE physicalSize{0, 0};
    POINT physicalOffset{0, 0};
};

namespace platform {
struct FontEntry;
struct PrintJob;
}

struct HDC__ {
    platform::CairoPtr cairo;  // null draws nowhere
    // Device space within the cairo target: a child window's draw context is offset into its top level.
    cairo_matrix_t base{1, 0, 0, 1, 0, 0};
    bool memory = false;       // a memory context draws into its selected bitmap
    DeviceResolution resolution;
    std::shared_ptr<platform::PrintJob> printJob;  // a printer's context: the job giving its pages
    DcState state;
    std::vector<DcState> saved;
    // The clip's extents in device space: the clip stays as the cairo context came (drawing
    // calls that clip restore it afterwards).
    struct {
        bool known = false;
        double left = 0, top = 0, right = 0, bottom = 0;
    } clip;
    // The rectangle the context filled last, while nothing else has been drawn since: an opaque
    // text background inside it in the same colour need not be filled again (editors fill each
    // cell and then draw its character on the same background).
    struct {
        bool valid = false;
        double left = 0, top = 0, right = 0, bottom = 0;
        COLORREF colour = 0;
    } lastFill;
    // The cached font of the selected font object at the current scale (see GdiText.cpp).
    struct {
        HGDIOBJ font = nullptr;
        double pixels = 0;
        const void* cache = nullptr;
        unsigned generation = 0;
        platform::FontEntry* entry = nullptr;
    } fontMemo;
};

namespace platform {

// A context that draws through the given cairo context (null: draws nowhere), at the screen's
// resolution, or on a PDF, PostScript or SVG surface at the resolution its points give.
HDC createContextFor(cairo_t* cairo);
// A context on a page (a printer's or a PDF surface's cairo context) of the given resolution:
// the metric map modes give real sizes on it.
HDC createPageContext(cairo_t* cairo, const DeviceResolution& resolution);
// Releases the objects its states hold, so that they can be deleted.
void deleteContext(HDC context);
// Adds change to the selection count of each object the state holds.
void countSelections(const DcState& state, int change);

}  // namespace platform
