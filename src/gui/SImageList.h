// A list of equally sized images for tool bars, filled from bitmaps of the resources.
#pragma once

#include "KIV_UTIL/SString.h"
#include "platform/ImageList.h"

class SImageList {
public:
    SImageList() = default;
    SImageList(const SImageList&) = delete;
    SImageList& operator=(const SImageList&) = delete;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SImageList"; }
    virtual ~SImageList();

    // Replaces an existing list.
    int create(int width, int height, int flags, int initial, int grow);
    // mask: "MASK_TOPLEFT" makes the top-left pixel's colour transparent, another name loads that
    // mask bitmap, "" adds without a mask. The new image's index, or -1 after an error box.
    int add(const SString& name, const SString& mask);
    int addBitmaps(HBITMAP image, HBITMAP mask);
    int getCount() const;
    HIMAGELIST getHandle() const { return handle; }

private:
    HIMAGELIST handle = nullptr;
};
