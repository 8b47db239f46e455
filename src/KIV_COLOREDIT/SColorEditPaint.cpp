// The editor control's painter: coloured characters on the character grid, gutter and marks, for screen and
// page; the print preview of the text.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "KIV_COLOREDIT/SColorEdit.h"
#include "KIV_COLOREDIT/ScePrintDok.h"
#include "KIV_COLOREDIT/ScePrintPreviewDlg.h"
#include "KIV_COLOREDIT_SYNTAX/SceRul.h"
#include "KIV_COLOREDIT_SYNTAX/SceStyle.h"
#include "gui/SApplication.h"
#include "platform/Caret.h"

void SColorEdit::onPaint(SDevice* paintDevice)
{
    HideCaret(handle);
    paintText(paintDevice, nullptr, 0);
    SPoint from, to;
    if (document.arrow.getLine(from, to)) {
        SPoint a = deviceToLogical(from);
        SPoint b = deviceToLogical(to);
        paintDevice->line(a.x, a.y, b.x, b.y, document.arrow.colour);
    }
    ShowCaret(handle);
}

void SColorEdit::paintText(SDevice* target, ScePrintDok* page, int pageIndex)
{
    if (document.charSize.height == 0)
        updateMetrics(0);
    // Pages are laid out in hundredths of a millimetre whatever unit the screen uses.
    const int unit = page ? unitSize : 1;
    const int lineHeight = document.charSize.height * unit;
    const int charWidth = document.charSize.width * unit;
    const int rise = textRise * unit;
    if (!lineHeight)
        return;
    // Rule cells are written by the colouring thread under this mutex, one line at a time.
    std::lock_guard<std::recursive_mutex> guard(document.lines.getMutex());
    const bool screen = page == nullptr;
    int right = static_cast<int>(
        std::min<long long>(static_cast<long long>(document.lines.textWidth) * charWidth, INT_MAX / 2));
    int bottom = document.visibleLines * lineHeight;
    int xOffset = 0, yOffset = 0, plain = 0;
    if (page) {
        xOffset = page->leftMargin;
        yOffset = -page->topMargin;
        plain = page->blackAndWhite;
    } else {
        right = std::max(right, clientLogical().width + scroll.getPosHor());
    }
    int mode = screen ? document.lineNumbers : page->lineNumbers;
    int numberX = charWidth / 2;
    int gutter = 0, digits = 0;
    int gutterText = gutterTextColor, gutterBack = gutterBackColor;
    char numberFormat[16] = "%02d";
    if (mode) {
        digits = digitCount();
        gutter = (digits + 1) * charWidth;
        std::snprintf(numberFormat, sizeof numberFormat, "%%0%dd", digits);
    }
    if (mode == 2) {
        gutterText = 0x000000;
        gutterBack = 0xFFFFFF;
        target->setPen(0x000000, 30, PS_SOLID);
        numberX = 0;
    }
    const int lineCount = document.lines.getCount();
    int first, last, y, clip = 0;
    // The characters wholly left of the paint area are passed over, the first one right of it
    // ends the row: a long line costs what is shown, apart from one walk to it.
    int areaLeft = INT_MIN, areaRight = INT_MAX;
    if (screen) {
        const SRect& area = target->getPaintRect();
        first = std::abs(area.y) / lineHeight;
        last = std::abs(area.getBottom()) / lineHeight + 1;
        y = -first * lineHeight;
        areaLeft = std::min(area.x, area.getRight()) - gutter;
        areaRight = std::max(area.x, area.getRight()) - gutter;
    } else {
        first = pageIndex * page->linesPerPage;
        last = first + page->linesPerPage - 1;
        y = yOffset;
        clip = page->charsPerLine * charWidth;
    }
    char number[24];
    for (int row = first; row < lineCount && row <= last; ++row) {
        const SceLine& line = document.lines.getAt(row);
        if (mode) {
            target->fillRectangle(SRect(xOffset, y, gutter, -lineHeight, 1), gutterBack);
            if (mode == 2) {
                int x = xOffset + gutter - 1 - 30 - charWidth / 2;
                target->line(x, y, x, y - lineHeight, gutterText);
            }
            if (screen && line.bookmark)
                target->fillRectangle(SRect(xOffset, y, gutter, -lineHeight, 1), 0xFFFF00);
            int length = std::snprintf(number, sizeof number, numberFormat, row + 1);
            target->setTextColor(gutterText, -1);
            target->textOut(xOffset + numberX, y - rise, number, std::min(length, digits));
        }
        int position = 0, visual = 0, x = 0, lastX = 0, lastBack = backColor;
        const SceRul* lastRule = nullptr;
        const int length = line.getCharCount();
        const char* bytes = line.getBuffer();
        int byte = 0;
        bool more = length > 0;
        while (more) {
            const SceRul* rule = plain ? nullptr : line.rules.getRulAt(position);
            int fore = textColor, back = backColor;
            if (rule && rule->style) {
                fore = rule->style->foreground;
                back = rule->style->background;
            }
            if (screen && row == highlightedLine) {
                fore = 0x000000;
                back = 0x00FFFF;
            } else if (screen && cursor.isSelected(row, position)) {
                fore = selectionTextColor;
                back = selectionBackColor;
            } else if (document.markedBlock.shown && document.markedBlock.contains(row, position)) {
                back = document.markedBlock.colour;
            }
            int charBytes = 1;
            while (byte + charBytes < line.getLength() && !SceLine::isCharStart(bytes, byte + charBytes))
                ++charBytes;
            bool tab = bytes[byte] == '\t';
            int x0 = x;
            if (x0 >= areaRight)
                break;
            more = cursor.stepVisual(row, position, visual, x) != 0;
            // The step measures in the screen's unit; the cell here may be the page's.
            x = visual * charWidth;
            if (clip && x > clip)
                break;
            if (x > areaLeft) {
                target->fillRectangle(SRect(gutter + x0 + xOffset, y, x - x0, -lineHeight, 1), back);
                if (!tab) {
                    target->setTextColor(fore, -1);
                    target->textOut(gutter + x0 + xOffset, y - rise, bytes + byte, charBytes);
                }
            }
            byte += charBytes;
            lastX = x;
            lastBack = back;
            lastRule = rule;
        }
        if (screen) {
            int fill = backColor;
            if (length > 0 && lastRule && (lastRule->flags & SceRul::fillToRightScreenBorderFlag))
                fill = lastBack;
            else if (length == 0 && line.startRule && (line.startRule->flags & SceRul::fillToRightScreenBorderFlag) &&
                     line.startRule->style)
                fill = line.startRule->style->background;
            // To the right edge only: the cairo surface's coordinates end some millions of pixels out.
            target->fillRectangle(SRect(lastX + gutter, y, std::max(0, right - lastX), -lineHeight, 1), fill);
        }
        y -= lineHeight;
    }
    if (screen) {
        target->fillRectangle(SRect(gutter, y, right, -bottom, 1), backColor);
        if (document.lineNumbers)
            target->fillRectangle(SRect(0, y, gutter, -bottom, 1), gutterBackColor);
    }
}

void SColorEdit::printPreview(const SString& header, const SString& footer)
{
    // The page source outlives the dialog, whose view ends its preview.
    ScePrintDok source;
    source.editor = this;
    source.document = &document;
    source.header = header;
    source.footer = footer;
    ScePrintPreviewDlg dialog;
    SWindow* main = application.mainWindow;
    if (!main || !main->handle) {
        main = this;
        while (main->parent)
            main = main->parent;
    }
    SRect outer = main->getWindowRect(1);
    dialog.designedRect.set(dialog.designedRect.x, dialog.designedRect.y, outer.width, outer.height, 0);
    dialog.title = "Druckvorschau";
    if (dialog.create(main))
        dialog.preview(&source);
    setFocus();
}
