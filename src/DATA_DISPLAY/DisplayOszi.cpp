// The time plot: grid with labels every 20, the values as blocks or joined lines, marked values on red bars.
#include "DATA_DISPLAY/DisplayOszi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "DATA_DISPLAY/DisplayDigit.h"

namespace {

const int background = static_cast<int>(RGB(0, 0, 0));
const int grid = static_cast<int>(RGB(100, 100, 100));
const int trace = static_cast<int>(RGB(0, 255, 0));
const int markBar = static_cast<int>(RGB(200, 80, 80));

}  // namespace

void DisplayOszi::onCreateCtrl()
{
    Display::onCreateCtrl();
    device.setBackgroundColor(background);
}

void DisplayOszi::updateHighlights()
{
    values.clearMark(-1);
    const SString& text = settings.highlightText;
    if (text.isEmpty())
        return;
    const char first = text.getAt(0);
    if (first != '>' && first != '<') {
        DisplayDigit::markListed(values, text);
        return;
    }
    const int bound = text.mid(1).toInt();
    for (int i = 0; i < values.getCount(); ++i) {
        const int value = values.getAt(i).value;
        if (first == '>' ? value > bound : value < bound)
            values.setMark(i);
    }
}

void DisplayOszi::updateMetrics(SDevice& paintDevice)
{
    Display::updateMetrics(paintDevice);
    const SRect client = logicalClient(paintDevice);
    scroll.setSizeVer(std::abs(client.height));
    scroll.setSizeHor(client.width);
}

void DisplayOszi::onPaint(SDevice* paintDevice)
{
    if (!(getStyle() & WS_VISIBLE))
        return;
    SDevice& dc = *paintDevice;
    updateMetrics(dc);
    const int cw = charSize.width, h = charSize.height / 2;
    // The plot area, y up: its top edge is y, its bottom edge y + height (height negative).
    SRect plot = logicalClient(dc);
    plot.x += h;
    plot.width -= 2 * h;
    plot.y -= h;
    plot.height += 2 * h;
    const int plotTop = plot.y, plotBottom = plot.getBottom(), plotHeight = std::abs(plot.height);
    const int axis = plot.x + 4 * cw;
    const int base = plotBottom;
    scale = plotHeight / 256;
    const int n = std::max(values.getCount(), valueLimit);
    // The axis is counted from the client area's edge, the width from the plot area's: the trace
    // ends half a character before the grid does.
    step = n > 0 ? (plot.width - axis) / n : 0;

    dc.setPen(grid, 1, PS_SOLID);
    dc.line(axis, plotTop, axis, base, -2);
    dc.setTextColor(trace, -1);
    for (int v = 0; v <= 240; v += 20) {
        char label[12];
        std::snprintf(label, sizeof label, "%03d", v);
        dc.textOut(plot.x, base + v * scale + h, label, 3);
        dc.line(axis - cw / 2, base + v * scale, plot.getRight(), base + v * scale, -2);
    }
    dc.line(axis - cw / 2, base + 255 * scale, plot.getRight(), base + 255 * scale, -2);
    if (n == 0)
        return;

    dc.setPen(trace, 1, PS_SOLID);
    auto x = [&](int i) { return axis + i * step; };
    auto y = [&](int i) { return base + values.getAt(i).value * scale; };
    // Blocks and bars are a screen pixel at least, however narrow the steps of a small plot.
    const int pixel = std::max(1, dc.deviceToLogicalX(1) - dc.deviceToLogicalX(0));
    const int blockWidth = std::max(step, pixel), blockHeight = std::max(scale, pixel);
    const int count = values.getCount();
    for (int i = 0; i < count; ++i) {
        if (settings.paintLines) {
            if (i == 0)
                continue;
            if (values.getAt(i).mark)
                dc.fillRectangle(SRect(x(i - 1), plotTop, blockWidth, plot.height, 1), markBar);
            dc.line(x(i - 1), y(i - 1), x(i), y(i), -2);
        } else {
            if (values.getAt(i).mark)
                dc.fillRectangle(SRect(x(i), plotTop, blockWidth, plot.height, 1), markBar);
            // From the value's height up by one step of the scale; heights are negative, y up.
            dc.fillRectangle(SRect(x(i), y(i) + blockHeight, blockWidth, -blockHeight, 1), trace);
        }
    }
}
