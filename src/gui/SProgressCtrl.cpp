// Progress bars: the position limited to the range, repainted when the shown percentage changes.
#include "gui/SProgressCtrl.h"

#include <algorithm>

namespace {

// Keeps a position inside a range, turns it into a whole percentage in setPos, and paints that
// percentage as a filled bar with a text over it.
constexpr int barColour = 0x780000;
constexpr int textColour = 0xFFFFFF;

}  // namespace

SProgressCtrl::SProgressCtrl()
{
    exStyle = WS_EX_CLIENTEDGE;
}

void SProgressCtrl::setRange(int min, int max)
{
    minimum = min;
    // With max lifted to min + 1, the division in setPos has no zero divisor: setRange(5, 5) gives
    // 5 to 6.
    maximum = std::max(max, min + 1);
}

void SProgressCtrl::setPos(int pos)
{
    int p = std::clamp(pos, minimum, maximum);
    if (p != position) {
        // The division rounds down, 2 in 0 to 3 giving 66, so small moves often need no repaint.
        int newPercent = (p - minimum) * 100 / (maximum - minimum);
        if (newPercent != percent) {
            percent = newPercent;
            invalidate();
        }
    }
    position = p;
}

void SProgressCtrl::onPaint(SDevice* paintDevice)
{
    SSize size = getClientSize();
    paintDevice->rectangle(SRect(0, 0, size.width * percent / 100, size.height, 0), barColour, barColour);
    SRect whole(0, 0, size.width, size.height, 0);
    paintDevice->setTextColor(textColour, -1);
    paintDevice->drawText(whole, SString::fromInt(percent, 0, 10) + "%", "hv");
}
