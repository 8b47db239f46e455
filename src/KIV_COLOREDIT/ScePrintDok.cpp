// The editor's printable source: page layout from the screen's character cell, pages painted by the editor.
#include "KIV_COLOREDIT/ScePrintDok.h"

#include <algorithm>

#include "KIV_COLOREDIT/SColorEdit.h"
#include "KIV_COLOREDIT/SceData.h"
#include "gui/SDevice.h"

int ScePrintDok::countPages()
{
    if (!document)
        return 0;
    // The cell is measured once the editor has a window; without one nothing can be laid out.
    if ((document->charSize.width <= 0 || document->charSize.height <= 0) && editor)
        editor->updateMetrics(0);
    // The screen's cell in the page's hundredths of a millimetre.
    const int unit = editor ? editor->getUnitSize() : 1;
    const int charWidth = document->charSize.width * unit;
    const int lineHeight = document->charSize.height * unit;
    if (charWidth <= 0 || lineHeight <= 0)
        return 0;
    int width = pageWidth - leftMargin - rightMargin;
    if (lineNumbers)
        width -= document->gutterWidth * unit;
    charsPerLine = width / charWidth;
    // A cell higher than the text area still prints one row per page.
    linesPerPage = std::max(1, (pageHeight - topMargin - bottomMargin) / lineHeight);
    const int lines = document->lines.getCount();
    return lines / linesPerPage + (lines % linesPerPage ? 1 : 0);
}

SString ScePrintDok::placeholdersReplaced(const SString& text, int page) const
{
    SString result = text;
    result.replace("%s", SString::fromInt(getPageCount()));
    result.replace("%a", SString::fromInt(page));
    return result;
}

int ScePrintDok::printPage(int page, SDevice* device)
{
    if (document)
        device->setFont(document->fontName, document->fontSize, -2, -2, -2);
    if (editor)
        editor->paintText(device, this, page - 1);
    device->setTextColor(0x000000, 0xFFFFFF);
    SRect box(leftMargin, 500 - topMargin, pageWidth - rightMargin - leftMargin, -2000, 0);
    device->drawText(box, placeholdersReplaced(header, page), "br");
    box.y = bottomMargin - pageHeight - 500;
    device->drawText(box, placeholdersReplaced(footer, page), "tr");
    return 1;
}
