// Device contexts over cairo.
#include "platform/DeviceContext.h"

#include <cairo.h>

#include <cmath>

namespace platform {

HDC createContextFor(cairo_t* cairo)
{
    HDC context = new HDC__;
    if (cairo) {
        context->cairo.reset(cairo_reference(cairo));
        cairo_get_matrix(cairo, &context->base);
        // Paper surfaces count in points: a device unit is as many points as the base matrix scales.
        cairo_surface_type_t type = cairo_surface_get_type(cairo_get_target(cairo));
        if (type == CAIRO_SURFACE_TYPE_PDF || type == CAIRO_SURFACE_TYPE_PS || type == CAIRO_SURFACE_TYPE_SVG) {
            const cairo_matrix_t& base = context->base;
            double scaleX = std::hypot(base.xx, base.yx), scaleY = std::hypot(base.xy, base.yy);
            if (scaleX > 0 && scaleY > 0)
                context->resolution = DeviceResolution{72 / scaleX, 72 / scaleY, SIZE{0, 0}, POINT{0, 0}};
        }
    }
    context->state.pen = GetStockObject(BLACK_PEN);
    context->state.brush = GetStockObject(WHITE_BRUSH);
    context->state.font = GetStockObject(SYSTEM_FONT);
    return context;
}

HDC createPageContext(cairo_t* cairo, const DeviceResolution& resolution)
{
    HDC context = createContextFor(cairo);
    context->resolution = resolution;
    return context;
}

void deleteContext(HDC context)
{
    if (!context)
        return;
    countSelections(context->state, -1);
    for (const DcState& saved : context->saved)
        countSelections(saved, -1);
    delete context;
}

void countSelections(const DcState& state, int change)
{
    // Stock objects are shared by all threads and never deleted.
    for (HGDIOBJ object : {state.pen, state.brush, state.font, state.bitmap}) {
        if (object && !object->stock)
            object->selections += change;
    }
}

}  // namespace platform
