// Writes what the screen shows of a window into the folder PENDRIX_SCREENSHOTS names, for a person to look at.
#pragma once

// Xlib's macros clash with gtest's names: include this after gtest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

// The rectangle of drawable at x, y as NAME.ppm; nothing when PENDRIX_SCREENSHOTS is not set.
inline void screenshot(Display* display, Drawable drawable, int x, int y, unsigned width, unsigned height,
                       const char* name)
{
    const char* folder = getenv("PENDRIX_SCREENSHOTS");
    if (!folder)
        return;
    XImage* image = XGetImage(display, drawable, x, y, width, height, AllPlanes, ZPixmap);
    FILE* file = image ? fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb") : nullptr;
    if (file) {
        fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
        for (int row = 0; row < image->height; row++)
            for (int column = 0; column < image->width; column++) {
                unsigned long value = XGetPixel(image, column, row);
                unsigned char rgb[3] = {static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                                        static_cast<unsigned char>(value)};
                fwrite(rgb, 1, 3, file);
            }
        fclose(file);
    }
    if (image)
        XDestroyImage(image);
}

}  // namespace testsupport
