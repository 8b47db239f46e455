// The view of a print preview: one page of a document on a coloured background, zoomed and scrolled.
#pragma once

#include "KIV_UTIL/SPoint.h"
#include "KIV_UTIL/SRect.h"
#include "KIV_UTIL/SSize.h"
#include "gui/SControlPositioned.h"

class SPrintDok;

class SPrintPreviewControl : public SControlPositioned {
public:
    SPrintPreviewControl();
    const char* className() const override { return "SPrintPreviewControl"; }
    ~SPrintPreviewControl() override;
    void onLButtonDown(int keys, int x, int y) override;
    void onPaint(SDevice* paintDevice) override;
    void onInitWindow() override;
    void onSize(int type, int width, int height) override;

    // mode: 0 the whole page, -1.0 the page's width, any other value that factor.
    void setZoom(float mode);
    // The document's page size and page count for this view; called when the view starts, and
    // again for a document given after that.
    void startDocument();

    int page = 1;
    SPrintDok* document = nullptr;  // not owned
    SSize pageSize{21000, 29700};
    int border = 1000;
    float zoomMode = 0;
    SPoint pageOrigin;
    int background = 0xFF8080;
    float zoom = 1.0f;

private:
    // The client area in logical units, and its size as absolute values.
    SRect logicalClient();
    SSize logicalClientSize();
};
