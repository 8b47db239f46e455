// A list of equally sized images: creation and adding bitmaps from the resources with their masks.
#include "gui/SImageList.h"

#include "KIV_UTIL/SError.h"
#include "gui/SResources.h"

namespace {

// The resource as a bitmap; null after the error box.
HBITMAP loadResourceBitmap(const SString& name)
{
    SString path = globalResources.getFile(name);
    HBITMAP bitmap = path.isEmpty() ? nullptr : platform::loadBitmapFile(path);
    // The box shows the path as well: an empty one means the resource lookup gave nothing,
    // otherwise the file could not be loaded.
    if (!bitmap)
        error.show(SString("SImageList.add(..): Fehler beim Laden des Bitmaps\r\n") + name + "\r\n" + path, 0,
                   "Fehler !", MB_ICONERROR);
    return bitmap;
}

COLORREF topLeftColour(HBITMAP bitmap)
{
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, bitmap);
    COLORREF colour = GetPixel(memory, 0, 0);
    // Deleting the context frees the bitmap, which the image list must select into a context of
    // its own.
    DeleteDC(memory);
    return colour;
}

}  // namespace

SImageList::~SImageList()
{
    if (handle)
        ImageList_Destroy(handle);
}

// The old list is destroyed first, so a failure leaves the handle null; handles given out by
// getHandle end with the old list.
int SImageList::create(int width, int height, int flags, int initial, int grow)
{
    if (handle)
        ImageList_Destroy(handle);
    handle = ImageList_Create(width, height, static_cast<UINT>(flags), initial, grow);
    return handle ? 1 : 0;
}

// Needs create first. A bitmap wider than one image adds several: 64 pixels in a list of width 16
// make four, and the index is that of the first.
int SImageList::add(const SString& name, const SString& mask)
{
    HBITMAP image = loadResourceBitmap(name);
    if (!image)
        return -1;
    int index = -1;
    if (mask == "MASK_TOPLEFT") {
        index = ImageList_AddMasked(handle, image, topLeftColour(image));
    } else if (!mask.isEmpty()) {
        // Without its mask the image is not added, and the index stays -1.
        HBITMAP maskBitmap = loadResourceBitmap(mask);
        if (maskBitmap) {
            index = ImageList_Add(handle, image, maskBitmap);
            DeleteObject(maskBitmap);
        }
    } else {
        index = ImageList_Add(handle, image, nullptr);
    }
    // The list keeps copies of its own.
    DeleteObject(image);
    return index;
}

// The caller keeps both bitmaps, since the list copies them.
int SImageList::addBitmaps(HBITMAP image, HBITMAP mask)
{
    return ImageList_Add(handle, image, mask);
}

int SImageList::getCount() const
{
    return ImageList_GetImageCount(handle);
}
