// Helpers shared by the drawing files: colours, pens and the logical-to-device mapping.
#pragma once

#include <cairo.h>

#include "platform/DeviceContext.h"

namespace platform {

void setSourceColour(cairo_t* cairo, COLORREF colour);
void setDash(cairo_t* cairo, UINT style);
// Scale of the map mode alone (negative y for the modes whose y axis points up).
void pageScale(HDC dc, double* sx, double* sy);
cairo_matrix_t logicalToDevice(HDC dc);
void toDevice(HDC dc, double* x, double* y);
// Device pixels per logical unit along y.
double deviceScaleY(HDC dc);
double penWidth(HDC dc);
// Corners come as doubles so that callers can add sizes without overflow.
void deviceRect(HDC dc, double left, double top, double right, double bottom, double* x1, double* y1, double* x2,
                double* y2);
// Between drawing calls a context's cairo matrix is its base; this makes sure of it.
void useBaseMatrix(HDC dc);
// Fills a rectangle of device space; the corners are whole pixels.
void fillDeviceRect(HDC dc, double x, double y, double width, double height, COLORREF colour);
// True when the last drawing of the context filled a rectangle holding this one in the colour.
bool filledAlready(HDC dc, double x, double y, double width, double height, COLORREF colour);
// Brackets drawing in device space (the context's base matrix), without anti-aliasing.
void beginDeviceDrawing(HDC dc);
void endDeviceDrawing(HDC dc);

}  // namespace platform
