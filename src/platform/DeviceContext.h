// Device contexts and drawing objects: the state behind HDC and HGDIOBJ handles.
#pragma once

#include <cairo.h>

#include <vector>

#include "platform/Gdi.h"

struct HGDIOBJ__ {
    enum Kind { Pen, Brush, Font, Bitmap } kind;
    bool stock = false;
    int selections = 0;  // context states, saved ones included, that hold it; stock objects are not counted
    LOGPEN pen{};
    COLORREF brushColour = 0;
    bool hollow = false;
    LOGFONT font{};
    cairo_surface_t* surface = nullptr;  // bitmaps: an RGB24 image surface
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

struct HDC__ {
    cairo_t* cairo = nullptr;  // referenced while the context lives; null draws nowhere
    // Device space within the cairo target: a child window's draw context is offset into its top level.
    cairo_matrix_t base{1, 0, 0, 1, 0, 0};
    bool memory = false;       // a memory context draws into its selected bitmap
    DcState state;
    std::vector<DcState> saved;
};

namespace platform {

// A context that draws through the given cairo context (null: draws nowhere).
HDC createContextFor(cairo_t* cairo);
// Releases the objects its states hold, so that they can be deleted.
void deleteContext(HDC context);
// Adds change to the selection count of each object the state holds.
void countSelections(const DcState& state, int change);

}  // namespace platform
