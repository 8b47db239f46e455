// Device contexts: the state of drawing into a cairo surface.
#pragma once

#include "platform/Handles.h"

typedef struct _cairo cairo_t;

struct HDC__ {
    cairo_t* cairo = nullptr;  // referenced while the context lives
};

namespace platform {

// A context that draws through the given cairo context (null: draws nowhere).
HDC createContextFor(cairo_t* cairo);
void deleteContext(HDC context);

}  // namespace platform
