// Device contexts over cairo.
#include "platform/DeviceContext.h"

#include <cairo.h>

namespace platform {

HDC createContextFor(cairo_t* cairo)
{
    HDC context = new HDC__;
    context->cairo = cairo ? cairo_reference(cairo) : nullptr;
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
