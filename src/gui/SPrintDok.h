// Base of a printable document: its pages drawn in hundredths of a millimetre, the printer dialog
// and the print job.
#pragma once

#include "KIV_UTIL/SPoint.h"
#include "KIV_UTIL/SSize.h"
#include "platform/Print.h"

class SDevice;
class SWindow;

class SPrintDok {
public:
    SPrintDok();
    SPrintDok(const SPrintDok&) = delete;
    SPrintDok& operator=(const SPrintDok&) = delete;

    virtual int beginPreview();
    // Called when the preview view goes.
    virtual void endPreview() {}
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SPrintDok"; }
    virtual ~SPrintDok();
    virtual void setDefaults();
    // Draws page (1-based) in MM_HIMETRIC with (0, 0) at the page's top-left corner; 0 stops printing.
    virtual int printPage(int page, SDevice* device);
    // Prepares the layout; 0 cancels printing.
    virtual int onBeginDocument() { return 1; }
    virtual int countPages() { return 1; }

    int getPageCount() const { return pageCount; }
    void updatePageCount() { pageCount = countPages(); }
    // The printer dialog and the page geometry; 0 when the dialog was cancelled.
    int setupPrinter(SWindow* owner, int minPage, int maxPage, SDevice* device);
    // The whole job; 1 when every page was printed.
    int print(SWindow* owner);

    SSize pageSize;
    DOCINFOA docInfo{};
    SPoint printOffset;
    PRINTDLGA printDlg{};
    int pageCount = 1;

private:
    void releasePrinter();
};
