// The editor's printable source: its lines on A4 pages with margins, line-number gutter, header and footer.
#pragma once

#include "KIV_UTIL/SString.h"
#include "gui/SPrintDok.h"

class SColorEdit;
class SceData;

// All lengths in hundredths of a millimetre; the pages are painted by the editor's own painter.
class ScePrintDok : public SPrintDok {
public:
    ScePrintDok() = default;
    ~ScePrintDok() override = default;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "ScePrintDok"; }
    // Paints page (1-based) onto a device in painting state; 1.
    int printPage(int page, SDevice* device) override;
    // Lays the pages out (charsPerLine, linesPerPage); the page count, 0 without a document.
    int countPages() override;

    int bottomMargin = 2000;
    int leftMargin = 2500;
    int rightMargin = 1000;
    int topMargin = 2000;
    int pageHeight = 29700;
    int pageWidth = 21000;
    SceData* document = nullptr;
    SColorEdit* editor = nullptr;
    // 0 no gutter, 2 numbers with a separating rule.
    int lineNumbers = 2;
    int charsPerLine = 1;
    int linesPerPage = 1;
    int blackAndWhite = 0;
    // "%a" stands for the page number, "%s" for the page count.
    SString header;
    SString footer;

private:
    SString placeholdersReplaced(const SString& text, int page) const;
};
