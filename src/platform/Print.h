// Printing with the Windows calls' semantics: the printer dialog (GTK's print dialog, run while
// window messages go on) and print jobs on a device context that carries the printer's resolution.
#pragma once

#include <string>

#include "platform/Handles.h"
#include "platform/WinTypes.h"

constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;

struct PRINTDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;  // out: the printer's context, to delete with DeleteDC
    DWORD Flags;
    WORD nFromPage;  // out: the pages chosen
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;  // out: 1, the job makes the copies chosen
};

struct DOCINFOA {
    int cbSize;
    const char* lpszDocName;
    const char* lpszOutput;
    const char* lpszDatatype;
    DWORD fwType;
};

// Asked at each page's end; FALSE cancels the job.
typedef BOOL (*ABORTPROC)(HDC dc, int code);

// User-interface thread only. Nonzero when a printer was chosen; its context is in hDC.
BOOL PrintDlgA(PRINTDLGA* dialog);
// The job's id (above 0), SP_ERROR when the output cannot be opened (errno tells why).
int StartDocA(HDC dc, const DOCINFOA* info);
int StartPage(HDC dc);
// Above 0; SP_ERROR when the page cannot be recorded, SP_APPABORT when the abort procedure stopped it.
int EndPage(HDC dc);
// Lays the recorded pages out as the sheets the dialog chose (pages, order, copies), writes out or
// sends the job and waits for it while messages go on.
int EndDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC procedure);

namespace platform {

// While a path is set, PrintDlgA shows no dialog: it answers at once with a printer that writes
// a PDF file of the given paper and resolution, pages fromPage to toPage (0: the dialog's own).
struct PrintToFile {
    std::string path;
    double widthMm = 210;
    double heightMm = 297;
    int dotsPerInch = 600;
    int fromPage = 0;
    int toPage = 0;
};
void setPrintToFile(const PrintToFile& target);

}  // namespace platform
