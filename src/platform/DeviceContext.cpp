// Device contexts over cairo.
#include "platform/DeviceContext.h"

#include <cairo.h>

namespace platform {

HDC createContextFor(cairo_t* cairo)
{
    HDC context = new HDC__;
    context->cairo = cairo ? cairo_reference(cairo) : nullptr;
    context->state.pen = GetStockObject(BLACK_PEN);
    context->state.brush = GetStockObject(WHITE_BRUSH);
    context->state.font = GetStockObject(SYSTEM_FONT);
    return context;
}

void deleteContext(HDC context)
{
    if (!context)
        return;
    if (context->cairo)
        cairo_destroy(context->cairo);
    delete context;
}

}  // namespace platform
