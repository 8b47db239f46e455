// Image lists and icons made from bitmaps, as the Windows common controls and USER32 offer them.
#pragma once

#include "platform/Gdi.h"
#include "platform/Handles.h"
#include "platform/WinTypes.h"

struct HIMAGELIST__;
typedef HIMAGELIST__* HIMAGELIST;

// Creation flags and drawing styles
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;

// Every image has the list's size. A bitmap wider than one image adds as many images as fit
// side by side; pixels outside the bitmap are transparent. Masks: a non-black pixel is transparent.
HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// The index of the first image added, or -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF transparent);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);
// Draws the image with its transparent pixels left out.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};

constexpr int IDI_APPLICATION = 32512;

// The icon keeps its own copies of both bitmaps; GetIconInfo hands out new copies the caller deletes.
HICON CreateIconIndirect(const ICONINFO* info);
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// The first image of an icon or other image file (index 0 only); null when it cannot be read.
HICON ExtractIcon(HINSTANCE instance, const char* path, UINT index);
// IDI_APPLICATION: the shared application icon, which leaves windows the desktop's own icon.
HICON LoadIcon(HINSTANCE instance, int iconId);
// Shared icons are never destroyed.
BOOL DestroyIcon(HICON icon);

typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _cairo cairo_t;

namespace platform {

// The icon's picture with its transparency, as a new reference; null for none (or no icon).
GdkPixbuf* iconImage(HICON icon);
// Paints an image of the list at (x, y) in device units; greyed, it shows in lightened greys as
// a disabled control's picture. False when there is no such image.
bool paintListImage(HIMAGELIST list, int index, cairo_t* cairo, double x, double y, bool greyed);

}  // namespace platform
