// The data view base: polling, value limit, the shared layout step and the view's device set-up.
#include "DATA_DISPLAY/Display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "DATA_DISPLAY/InputBuffer.h"

Display::Display()
{
    style |= WS_HSCROLL | WS_VSCROLL;
}

Display::~Display()
{
    stopAllTimers();
}

void Display::startPolling()
{
    if (pollTimer == -1)
        pollTimer = startTimer(100, 0, 0, 0);
}

void Display::onCreateCtrl()
{
    SControlPositioned::onCreateCtrl();
    device.setMapMode(MM_HIMETRIC, -4);
    device.setBackgroundColor(static_cast<int>(RGB(240, 240, 255)));
    scroll.enableBarVer(1);
    scroll.enableBarHor(1);
    scroll.showBarVer(1);
    scroll.showBarHor(1);
    startPolling();
}

void Display::onShow()
{
    startPolling();
    updateHighlights();
}

void Display::onHide()
{
    if (pollTimer == -1)
        return;
    stopTimer(pollTimer);
    pollTimer = -1;
}

void Display::onTimer(int, int, int, int)
{
    if (!inputBuffer)
        return;
    const long long before = readIndex;
    // Bytes the full ring dropped before this view fetched them are skipped.
    if (readIndex < inputBuffer->getDroppedCount())
        readIndex = inputBuffer->getDroppedCount();
    unsigned char byte;
    while (inputBuffer->getByteAt(readIndex, byte) >= 0) {
        ++readIndex;
        values.addByte(byte, 0);
    }
    int keep = inputBuffer->getCount() + 1;
    if (valueLimit >= 0 && valueLimit <= keep)
        keep = valueLimit;
    values.keepLast(keep);
    if (readIndex != before) {
        updateHighlights();
        invalidate();
    }
}

void Display::invalidateShown()
{
    if (getStyle() & WS_VISIBLE)
        invalidate();
}

void Display::clear()
{
    values.removeAll();
    invalidateShown();
}

void Display::reset()
{
    values.removeAll();
    readIndex = 0;
    invalidateShown();
}

SRect Display::logicalClient(SDevice& paintDevice)
{
    return paintDevice.deviceToLogical(getClientRect());
}

void Display::applyFont(SDevice& paintDevice)
{
    if (!settings.fontChanged || !paintDevice.hdc)
        return;
    paintDevice.setZoom(1.0f);
    paintDevice.setFont(settings.fontName, settings.fontSize, -2, -2, -2);
    paintDevice.selectFont();
    SSize client = getClientSize();
    SWindow::onSize(0, client.width, client.height);
    charSize = paintDevice.getMaxCharSize();
    settings.fontChanged = 0;
}

void Display::updateMetrics(SDevice& paintDevice)
{
    applyFont(paintDevice);
    charsPerLine = 0;
    if (settings.newlineMode == 0 && charSize.width > 0) {
        charsPerLine = logicalClient(paintDevice).width / charSize.width;
        contentWidth = charsPerLine;
    } else if (settings.newlineMode == 1) {
        charsPerLine = contentWidth = settings.maxLineSize;
    }
}

int Display::beginGridPaint(SDevice& paintDevice, const std::function<int()>& layOut, GridArea& grid)
{
    if (!(getStyle() & WS_VISIBLE))
        return 0;
    // The repainted pixels: a scroll below moves the logical place they show.
    const SRect pixels = paintDevice.logicalToDevice(paintDevice.getPaintRect());
    const int offsetX = paintDevice.getOffsetX(), offsetY = paintDevice.getOffsetY();
    updateMetrics(paintDevice);
    const int cw = charSize.width, ch = charSize.height;
    if (cw <= 0 || ch <= 0)
        return 0;
    lineCount = layOut();
    scroll.setSizeVer(ch * lineCount);
    scroll.setSizeHor(cw * contentWidth);
    if (scrollToEnd)
        scroll.setPosVer((lineCount + 1) * ch, 1);
    // Moved while only a part is repainted, the rest of the view is stale too.
    const SSize client = getClientSize();
    if ((paintDevice.getOffsetX() != offsetX || paintDevice.getOffsetY() != offsetY) &&
        (pixels.width < client.width || std::abs(pixels.height) < client.height))
        invalidate();
    const SRect area = paintDevice.deviceToLogical(pixels);
    grid.left = area.x - cw;
    grid.right = area.getRight() + cw;
    grid.top = std::max(area.y, area.getBottom()) + ch;
    grid.bottom = std::min(area.y, area.getBottom()) - ch;
    // Line L has its top at (1 - L) * ch.
    grid.firstLine = std::max(1, static_cast<int>(std::floor(1.0 - static_cast<double>(grid.top) / ch)));
    grid.lastLine = std::min(lineCount, static_cast<int>(std::ceil(1.0 - static_cast<double>(grid.bottom) / ch)));
    return grid.firstLine <= grid.lastLine;
}
