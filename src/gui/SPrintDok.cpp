// Base of a printable document.
#include "gui/SPrintDok.h"

#include <cerrno>
#include <cstdint>

#include "KIV_UTIL/SError.h"
#include "gui/SDevice.h"
#include "gui/SWindow.h"

namespace {

// The job goes on while nothing reported an error.
BOOL abortProcedure(HDC, int code)
{
    return code == 0;
}

SString printError(const char* call, HDC dc)
{
    return SString("Fehler beim Drucken (") + call + "(" +
           SString::fromInt(static_cast<int>(reinterpret_cast<intptr_t>(dc)), 1) + "))";
}

}  // namespace

SPrintDok::SPrintDok()
{
    pageCount = 1;
    // Called from the constructor, this runs the base version even when a subclass overrides
    // setDefaults.
    setDefaults();
}

SPrintDok::~SPrintDok()
{
    releasePrinter();
}

int SPrintDok::beginPreview()
{
    // The count comes before onBeginDocument, in the same order as in print, so the layout step
    // finds pageCount already set.
    pageCount = countPages();
    return onBeginDocument();
}

void SPrintDok::setDefaults()
{
    // A4 upright in hundredths of a millimetre; setupPrinter replaces it with the chosen printer's
    // paper.
    pageSize = SSize(21000, 29700);
    docInfo = DOCINFOA{};
    docInfo.cbSize = sizeof docInfo;
}

int SPrintDok::printPage(int, SDevice*)
{
    return 1;
}

void SPrintDok::releasePrinter()
{
    if (printDlg.hDC)
        DeleteDC(printDlg.hDC);
    // Cleared so that a second call, such as the one from the destructor after a finished job,
    // does not delete the same DC again.
    printDlg.hDC = nullptr;
}

int SPrintDok::setupPrinter(SWindow* owner, int minPage, int maxPage, SDevice* device)
{
    // Must come before the structure is overwritten, or the handle of an earlier DC would be lost.
    releasePrinter();
    printDlg = PRINTDLGA{};
    printDlg.lStructSize = sizeof printDlg;
    printDlg.Flags = PD_RETURNDC | PD_NOSELECTION;
    printDlg.hwndOwner = owner ? owner->handle : nullptr;
    // Presets the dialog to the full range. What the user leaves in nFromPage and nToPage is what
    // print loops over.
    printDlg.nMinPage = printDlg.nFromPage = static_cast<WORD>(minPage);
    printDlg.nMaxPage = printDlg.nToPage = static_cast<WORD>(maxPage);
    device->hdc = nullptr;
    if (!PrintDlgA(&printDlg))
        return 0;
    HDC dc = printDlg.hDC;
    double dotsX = GetDeviceCaps(dc, LOGPIXELSX), dotsY = GetDeviceCaps(dc, LOGPIXELSY);
    // Dots become hundredths of a millimetre through the resolution: 4960 dots at 600 per inch
    // give 4960 * 2540 / 600, cut to 20997. The physical size covers the whole sheet, including
    // the margins the printer cannot reach.
    pageSize = SSize(static_cast<int>(GetDeviceCaps(dc, PHYSICALWIDTH) * 25.4 * 100 / dotsX),
                     static_cast<int>(GetDeviceCaps(dc, PHYSICALHEIGHT) * 25.4 * 100 / dotsY));
    printOffset = SPoint(static_cast<int>(GetDeviceCaps(dc, PHYSICALOFFSETX) * 25.4 * 100 / dotsX),
                         static_cast<int>(GetDeviceCaps(dc, PHYSICALOFFSETY) * 25.4 * 100 / dotsY));
    // The document's (0, 0) is the paper's top-left corner.
    device->setMapMode(MM_HIMETRIC, GM_COMPATIBLE);
    // A printer DC starts at the corner of the printable area, which lies printOffset inside the
    // sheet. y counts upwards in MM_HIMETRIC, hence the minus sign.
    device->setOffset(printOffset.x, -printOffset.y);
    return 1;
}

int SPrintDok::print(SWindow* owner)
{
    SDevice* device = new SDevice;
    pageCount = countPages();
    int ok = setupPrinter(owner, 1, pageCount, device);
    if (ok)
        ok = onBeginDocument();
    // The abort procedure has to be set before StartDoc. From here on each step runs only if the
    // ones before it succeeded.
    if (ok)
        ok = SetAbortProc(printDlg.hDC, abortProcedure) > 0;
    HDC dc = printDlg.hDC;
    int started = 0;
    if (ok) {
        errno = 0;
        if (StartDocA(dc, &docInfo) < 1) {
            ok = 0;
            error.show(printError("StartDoc", dc), errno, "Fehler !", MB_ICONERROR);
        } else {
            started = 1;
        }
    }
    if (ok)
        device->beginPaint(dc);
    // Covers the range chosen in the dialog, not necessarily all pages, and stops at the first
    // page that fails or returns 0.
    for (int page = printDlg.nFromPage; ok && page <= printDlg.nToPage; ++page) {
        ok = StartPage(dc) > 0;
        if (ok)
            ok = printPage(page, device);
        errno = 0;
        if (EndPage(dc) < 0) {
            ok = 0;
            error.show(printError("EndPage", dc), errno, "Fehler !", MB_ICONERROR);
        }
    }
    // A document that cannot be written out to the end is not printed.
    errno = 0;
    // After a cancelled dialog there is no DC and nothing to end, so 1 stands in for success; ok
    // is already 0 then. A failure is shown only if the job had started and everything before went
    // well.
    int ended = dc ? EndDoc(dc) : 1;
    if (ended < 0 && started && ok) {
        ok = 0;
        error.show(printError("EndDoc", dc), errno, "Fehler !", MB_ICONERROR);
    }
    if (started)
        device->endPaint();
    delete device;
    // The DC goes last, after the device that drew on it.
    releasePrinter();
    return ok ? 1 : 0;
}
