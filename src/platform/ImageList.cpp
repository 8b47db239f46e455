// Image lists as ARGB cairo surfaces, and icons as a pair of bitmap copies.
#include "platform/ImageList.h"

#include <cairo.h>
#include <gdk/gdk.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/DeviceContext.h"
#include "platform/GdiPaint.h"

struct HIMAGELIST__ {
    int width;
    int height;
    std::vector<platform::SurfacePtr> images;
};

struct HICON__ {
    ICONINFO info;
    platform::ObjectPtr<GdkPixbuf> image;  // loaded from a file: the picture with its alpha channel
    bool shared = false;
};

namespace {

// Icons that exist, so that a window never shows a destroyed one. User-interface thread only.
// Never destroyed: the program's global objects (the main window among them) still use it while
// the process ends, after the objects of this file would be gone.
std::set<HICON>& icons = *new std::set<HICON>;
HICON__ applicationIcon{ICONINFO{TRUE, 0, 0, nullptr, nullptr}, {}, true};

bool isBitmap(HBITMAP bitmap)
{
    return bitmap && bitmap->kind == HGDIOBJ__::Bitmap && bitmap->surface.get();
}

uint32_t pixelAt(cairo_surface_t* surface, int x, int y)
{
    uint32_t pixel;
    std::memcpy(&pixel, cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4, 4);
    return pixel & 0xFFFFFF;
}

uint32_t pixelOf(COLORREF colour)
{
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// Cuts image into list-sized pieces; a pixel is transparent when the mask's pixel is not black
// or when it has the transparent colour.
int addImages(HIMAGELIST list, HBITMAP image, HBITMAP mask, bool keyed, COLORREF transparent)
{
    if (!list || !isBitmap(image) || (mask && !isBitmap(mask)))
        return -1;
    cairo_surface_t* source = image->surface.get();
    cairo_surface_flush(source);
    if (mask)
        cairo_surface_flush(mask->surface.get());
    const int sourceWidth = cairo_image_surface_get_width(source);
    const int sourceHeight = cairo_image_surface_get_height(source);
    const int maskWidth = mask ? cairo_image_surface_get_width(mask->surface.get()) : 0;
    const int maskHeight = mask ? cairo_image_surface_get_height(mask->surface.get()) : 0;
    const int count = sourceWidth >= list->width ? sourceWidth / list->width : 1;
    const uint32_t key = pixelOf(transparent);
    const int first = static_cast<int>(list->images.size());
    for (int n = 0; n < count; ++n) {
        platform::SurfacePtr owned{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, list->width, list->height)};
        cairo_surface_t* piece = owned.get();
        if (cairo_surface_status(piece) != CAIRO_STATUS_SUCCESS)
            return n > 0 ? first : -1;
        unsigned char* data = cairo_image_surface_get_data(piece);
        const int stride = cairo_image_surface_get_stride(piece);
        for (int y = 0; y < list->height; ++y) {
            for (int x = 0; x < list->width; ++x) {
                const int sx = n * list->width + x;
                uint32_t pixel = 0;
                if (sx < sourceWidth && y < sourceHeight) {
                    uint32_t colour = pixelAt(source, sx, y);
                    bool clear = (keyed && colour == key) || (mask && sx < maskWidth && y < maskHeight &&
                                                              pixelAt(mask->surface.get(), sx, y) != 0);
                    pixel = clear ? 0 : (colour | 0xFF000000);
                }
                std::memcpy(data + y * stride + x * 4, &pixel, 4);
            }
        }
        cairo_surface_mark_dirty(piece);
        list->images.push_back(std::move(owned));
    }
    return first;
}

HBITMAP copyBitmap(HBITMAP bitmap)
{
    if (!isBitmap(bitmap))
        return nullptr;
    HBITMAP copy = CreateCompatibleBitmap(nullptr, cairo_image_surface_get_width(bitmap->surface.get()),
                                          cairo_image_surface_get_height(bitmap->surface.get()));
    if (copy) {
        platform::CairoPtr cr{cairo_create(copy->surface.get())};
        cairo_set_source_surface(cr.get(), bitmap->surface.get(), 0, 0);
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr.get());
    }
    return copy;
}

}  // namespace

HIMAGELIST ImageList_Create(int width, int height, UINT, int initial, int)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* list = new HIMAGELIST__{width, height, {}};
    if (initial > 0)
        list->images.reserve(static_cast<size_t>(initial));
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    if (!list)
        return 0;
    delete list;
    return 1;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    return addImages(list, image, mask, false, 0);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF transparent)
{
    return addImages(list, image, nullptr, true, transparent);
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height)
{
    if (!list || !width || !height)
        return 0;
    *width = list->width;
    *height = list->height;
    return 1;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT)
{
    if (!list || index < 0 || index >= static_cast<int>(list->images.size()) || !dc || !dc->cairo.get())
        return 0;
    double x1, y1, x2, y2;
    platform::deviceRect(dc, x, y, static_cast<double>(x) + list->width, static_cast<double>(y) + list->height, &x1,
                         &y1, &x2, &y2);
    if (x2 <= x1 || y2 <= y1)
        return 1;
    platform::beginDeviceDrawing(dc);
    cairo_t* cr = dc->cairo.get();
    cairo_translate(cr, x1, y1);
    cairo_scale(cr, (x2 - x1) / list->width, (y2 - y1) / list->height);
    cairo_set_source_surface(cr, list->images[static_cast<size_t>(index)].get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    platform::endDeviceDrawing(dc);
    return 1;
}

HICON CreateIconIndirect(const ICONINFO* info)
{
    if (!info || !isBitmap(info->hbmMask) || (info->hbmColor && !isBitmap(info->hbmColor)))
        return nullptr;
    auto* icon = new HICON__{*info, {}, false};
    icon->info.hbmMask = copyBitmap(info->hbmMask);
    icon->info.hbmColor = copyBitmap(info->hbmColor);
    icons.insert(icon);
    return icon;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info)
{
    if (!icon || !info)
        return 0;
    *info = icon->info;
    info->hbmMask = copyBitmap(icon->info.hbmMask);
    info->hbmColor = copyBitmap(icon->info.hbmColor);
    return 1;
}

HICON ExtractIcon(HINSTANCE, const char* path, UINT index)
{
    if (!path || index != 0)
        return nullptr;
    platform::ObjectPtr<GdkPixbuf> loaded{gdk_pixbuf_new_from_file(path, nullptr)};
    if (!loaded) {
        errno = ENOENT;
        return nullptr;
    }
    platform::ObjectPtr<GdkPixbuf> image{gdk_pixbuf_add_alpha(loaded.get(), FALSE, 0, 0, 0)};
    const int width = gdk_pixbuf_get_width(image.get()), height = gdk_pixbuf_get_height(image.get());
    // The bitmaps of the icon: the colours on black, and white where the picture is clear.
    HBITMAP colour = CreateCompatibleBitmap(nullptr, width, height);
    HBITMAP mask = CreateCompatibleBitmap(nullptr, width, height);
    if (!colour || !mask) {
        DeleteObject(colour);
        DeleteObject(mask);
        return nullptr;
    }
    {
        platform::CairoPtr cr{cairo_create(colour->surface.get())};
        gdk_cairo_set_source_pixbuf(cr.get(), image.get(), 0, 0);
        cairo_paint(cr.get());
    }
    const guchar* pixels = gdk_pixbuf_get_pixels(image.get());
    const int rowstride = gdk_pixbuf_get_rowstride(image.get());
    cairo_surface_flush(mask->surface.get());
    unsigned char* maskData = cairo_image_surface_get_data(mask->surface.get());
    const int maskStride = cairo_image_surface_get_stride(mask->surface.get());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = pixels[y * rowstride + x * 4 + 3] < 128 ? 0xFFFFFF : 0;
            std::memcpy(maskData + y * maskStride + x * 4, &pixel, 4);
        }
    }
    cairo_surface_mark_dirty(mask->surface.get());
    auto* icon = new HICON__{ICONINFO{TRUE, 0, 0, mask, colour}, std::move(image), false};
    icons.insert(icon);
    return icon;
}

HICON LoadIcon(HINSTANCE, int iconId)
{
    if (iconId != IDI_APPLICATION) {
        errno = ENOENT;
        return nullptr;
    }
    return &applicationIcon;
}

BOOL DestroyIcon(HICON icon)
{
    if (!icon)
        return 0;
    if (icon->shared)
        return 1;
    icons.erase(icon);
    DeleteObject(icon->info.hbmMask);
    DeleteObject(icon->info.hbmColor);
    delete icon;
    return 1;
}

namespace platform {

bool paintListImage(HIMAGELIST list, int index, cairo_t* cairo, double x, double y, bool greyed)
{
    if (!list || index < 0 || index >= static_cast<int>(list->images.size()) || !cairo)
        return false;
    cairo_surface_t* image = list->images[static_cast<size_t>(index)].get();
    SurfacePtr grey;
    if (greyed) {
        grey.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, list->width, list->height));
        cairo_surface_flush(image);
        const unsigned char* from = cairo_image_surface_get_data(image);
        unsigned char* to = cairo_image_surface_get_data(grey.get());
        const int fromStride = cairo_image_surface_get_stride(image);
        const int toStride = cairo_image_surface_get_stride(grey.get());
        for (int row = 0; row < list->height; ++row) {
            for (int column = 0; column < list->width; ++column) {
                uint32_t pixel;
                std::memcpy(&pixel, from + row * fromStride + column * 4, 4);
                if (pixel >> 24) {
                    // Luminance pressed into the light half, so a disabled picture reads as faded.
                    uint32_t level =
                        (((pixel >> 16) & 0xFF) * 299 + ((pixel >> 8) & 0xFF) * 587 + (pixel & 0xFF) * 114) / 1000;
                    level = 128 + level / 2;
                    pixel = 0xFF000000 | (level << 16) | (level << 8) | level;
                }
                std::memcpy(to + row * toStride + column * 4, &pixel, 4);
            }
        }
        cairo_surface_mark_dirty(grey.get());
        image = grey.get();
    }
    cairo_save(cairo);
    cairo_set_source_surface(cairo, image, x, y);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
    cairo_paint(cairo);
    cairo_restore(cairo);
    return true;
}

GdkPixbuf* iconImage(HICON icon)
{
    if (!icons.count(icon))
        return nullptr;
    if (icon->image)
        return GDK_PIXBUF(g_object_ref(icon->image.get()));
    HBITMAP colour = icon->info.hbmColor, mask = icon->info.hbmMask;
    if (!isBitmap(colour))
        return nullptr;
    cairo_surface_t* surface = colour->surface.get();
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int maskWidth = cairo_image_surface_get_width(mask->surface.get());
    const int maskHeight = cairo_image_surface_get_height(mask->surface.get());
    cairo_surface_flush(surface);
    cairo_surface_flush(mask->surface.get());
    GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    if (!image)
        return nullptr;
    guchar* pixels = gdk_pixbuf_get_pixels(image);
    const int rowstride = gdk_pixbuf_get_rowstride(image);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = pixelAt(surface, x, y);
            bool clear = x < maskWidth && y < maskHeight && pixelAt(mask->surface.get(), x, y) != 0;
            guchar* out = pixels + y * rowstride + x * 4;
            out[0] = (pixel >> 16) & 0xFF;
            out[1] = (pixel >> 8) & 0xFF;
            out[2] = pixel & 0xFF;
            out[3] = clear ? 0 : 0xFF;
        }
    }
    return image;
}

}  // namespace platform
