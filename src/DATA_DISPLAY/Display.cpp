// The data view base: polling, value limit, the shared layout step and the view's device set-up.
#include "DATA_DISPLAY/Display.h"

#include <algorithm>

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
    const int before = readIndex;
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
    scroll.setSizeVer(charSize.height * lineCount);
    scroll.setSizeHor(charSize.width * contentWidth);
}

int Display::beginGridPaint(SDevice& paintDevice)
{
    if (!(getStyle() & WS_VISIBLE))
        return 0;
    updateMetrics(paintDevice);
    if (charSize.width <= 0 || charSize.height <= 0)
        return 0;
    // The line count is the one of the previous paint. A move of the view makes this paint's
    // area stale: the paint of the moved view follows.
    if (scrollToEnd) {
        const int before = scroll.getPosVer();
        scroll.setPosVer((lineCount + 1) * charSize.height, 1);
        if (scroll.getPosVer() != before) {
            invalidate();
            return 0;
        }
    }
    return 1;
}

void Display::paintedRows(SDevice& paintDevice, int& top, int& bottom)
{
    const SRect& area = paintDevice.getPaintRect();
    top = std::max(area.y, area.getBottom()) + charSize.height;
    bottom = std::min(area.y, area.getBottom()) - charSize.height;
}

void Display::endGridPaint(int lines)
{
    const int scrolledTo = lineCount;
    lineCount = lines;
    if (lines == scrolledTo)
        return;
    // The extent follows at once: lines that outgrew the view are in reach before the next bytes.
    scroll.setSizeVer(charSize.height * lines);
    if (scrollToEnd)
        invalidate();
}
