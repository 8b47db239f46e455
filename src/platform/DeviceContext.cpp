// Device contexts over cairo.
#include "platform/DeviceContext.h"

#include <cairo.h>

namespace platform {

HDC createContextFor(cairo_t* cairo)
{
    HDC context = new HDC__;
    if (cairo) {
        context->cairo.reset(cairo_reference(cairo));
        cairo_get_matrix(cairo, &context->base);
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
