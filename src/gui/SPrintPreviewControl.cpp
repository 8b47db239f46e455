// The view of a print preview.
#include "gui/SPrintPreviewControl.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "KIV_UTIL/SError.h"
#include "gui/SPrintDok.h"

// Shows one page of a document on a coloured background by letting the document draw it with the
// same printPage that serves the printer. setZoom derives the scale and the page's origin from the
// view and page sizes, and onPaint shifts the world transform by that origin, so the document can
// draw from (0, 0). The zoom mode is remembered, because a size change has to work out the fit
// again. The document is told when the view goes, but not deleted.
SPrintPreviewControl::SPrintPreviewControl()
{
    device.setMapMode(MM_HIMETRIC, -4);
}

SPrintPreviewControl::~SPrintPreviewControl()
{
    if (document)
        document->endPreview();
}

void SPrintPreviewControl::onLButtonDown(int, int, int)
{
    invalidate();
}

SRect SPrintPreviewControl::logicalClient()
{
    SSize client = getClientSize();
    return device.deviceToLogical(SRect(0, 0, client.width, client.height, 0));
}

SSize SPrintPreviewControl::logicalClientSize()
{
    // In MM_HIMETRIC y counts upwards, so the converted height can be negative; the zoom sums need
    // plain lengths.
    SRect logical = logicalClient();
    return SSize(std::abs(logical.width), std::abs(logical.height));
}

void SPrintPreviewControl::setZoom(float mode)
{
    // Back to 1 before measuring, or the new factor would be worked out from a client area already
    // scaled by the old one.
    device.setZoom(1.0f, 1.0f);
    SSize view = logicalClientSize();
    float w = static_cast<float>(view.width), h = static_cast<float>(view.height);
    zoomMode = mode;
    float fullWidth = static_cast<float>(pageSize.width + 2 * border);
    float fullHeight = static_cast<float>(pageSize.height + 2 * border);
    float factor = mode;
    // The tighter direction decides. A page of 21000 x 29700 with its borders takes 23000 x 31700;
    // in a view of 11500 x 12680 the ratios are 0.5 and 0.4, so 0.4 shows all of it.
    if (mode == 0)
        factor = std::min(w / fullWidth, h / fullHeight);
    else if (mode == -1.0f)
        factor = w / fullWidth;
    zoom = factor;
    device.setZoom(factor, factor);
    // The page is centred along an axis where it is smaller than the view.
    SSize zoomed = logicalClientSize();
    // The border is the start for an axis on which the page fills the view. Otherwise the spare
    // room is halved: a view 25000 wide puts a page of 21000 at x 2000. y is negative because it
    // counts upwards.
    pageOrigin = SPoint(border, -border);
    if (pageSize.width < zoomed.width)
        pageOrigin.x = (zoomed.width - pageSize.width) / 2;
    if (pageSize.height < zoomed.height)
        pageOrigin.y = -(zoomed.height - pageSize.height) / 2;
    scroll.update();
}

void SPrintPreviewControl::onInitWindow()
{
    SControlPositioned::onInitWindow();
    startDocument();
    device.setTextColor(-2, -1);
    setZoom(0);
    scroll.showBarHor(1);
    scroll.showBarVer(1);
    scroll.setSizeHor(pageSize.width + 2 * border);
    scroll.setSizeVer(pageSize.height + 2 * border);
}

void SPrintPreviewControl::startDocument()
{
    // The document lays its pages out for the page shown here.
    if (!document)
        return;
    document->pageSize = pageSize;
    document->beginPreview();
}

void SPrintPreviewControl::onSize(int type, int width, int height)
{
    SControlPositioned::onSize(type, width, height);
    setZoom(zoomMode);
}

void SPrintPreviewControl::onPaint(SDevice* paintDevice)
{
    paintDevice->rectangle(logicalClient(), background, background);
    // The negative height makes the white page extend downwards from its origin.
    paintDevice->rectangle(SRect(pageOrigin.x, pageOrigin.y, pageSize.width, -pageSize.height, 0), 0, 0xFFFFFF);
    XFORM transform{};
    GetWorldTransform(paintDevice->hdc, &transform);
    // The transform adds its shift after scaling, so the origin has to be scaled too: 1000 at a
    // scale of 0.5 moves the page by 500. Adding to the existing shift keeps what the device has
    // already set.
    transform.eDx += static_cast<float>(pageOrigin.x) * transform.eM11;
    transform.eDy += static_cast<float>(pageOrigin.y) * transform.eM22;
    errno = 0;
    if (!SetWorldTransform(paintDevice->hdc, &transform))
        error.log("SetWorldTransform-Error in SPrintPreviewControl::onPaint()", errno);
    if (document)
        document->printPage(page, paintDevice);
}
