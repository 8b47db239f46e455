// The printer dialog and print jobs over GTK's print dialog and print job, or straight into a PDF file.
#include "platform/Print.h"

#include <cairo-pdf.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <vector>

#include "platform/DeviceContext.h"
#include "platform/GtkHolders.h"
#include "platform/MainContext.h"
#include "platform/WindowInternal.h"

namespace platform {

// A printer context's job: the printer chosen (none: the PDF file at path), the paper in points,
// and while a document runs its surface and the pages recorded so far. The sheets are laid out
// from the recorded pages when the document ends: the pages chosen, their order and the copies.
struct PrintJob {
    ObjectPtr<GtkPrinter> printer;
    ObjectPtr<GtkPrintSettings> settings;
    ObjectPtr<GtkPageSetup> pageSetup;
    std::string path;
    double widthPoints = 0;
    double heightPoints = 0;
    ObjectPtr<GtkPrintJob> job;
    SurfacePtr surface;
    std::vector<SurfacePtr> pages;
    int firstPage = 1;                  // the number of the first page recorded
    std::vector<GtkPageRange> ranges;   // 0-based page numbers; empty: every page
    GtkPageSet pageSet = GTK_PAGE_SET_ALL;
    int copies = 1;
    bool collate = false;
    bool reverse = false;
    int file = -1;
    int writeError = 0;  // errno of the first failed write into the file
    ABORTPROC abort = nullptr;
    bool running = false;

    ~PrintJob()
    {
        surface.reset();
        if (file >= 0)
            close(file);
    }
};

}  // namespace platform

namespace {

platform::PrintToFile presetTarget;
int lastJobId = 0;

// A context that draws nowhere until its document starts, with the paper's size in device units.
HDC printerContext(std::shared_ptr<platform::PrintJob> job, double dotsPerInch)
{
    DeviceResolution resolution{dotsPerInch, dotsPerInch,
                                SIZE{static_cast<LONG>(job->widthPoints / 72 * dotsPerInch),
                                     static_cast<LONG>(job->heightPoints / 72 * dotsPerInch)},
                                POINT{0, 0}};
    HDC context = platform::createPageContext(nullptr, resolution);
    context->printJob = std::move(job);
    return context;
}

WORD clampPage(int page, const PRINTDLGA* dialog)
{
    return static_cast<WORD>(std::clamp<int>(page, dialog->nMinPage, std::max(dialog->nMinPage, dialog->nMaxPage)));
}

// The pages the settings choose: the dialog's pages span the ranges within the document, the job
// keeps those ranges to pick from the pages drawn. Ranges wholly outside give the nearest page.
void chosenPages(platform::PrintJob& job, PRINTDLGA* dialog)
{
    dialog->nFromPage = dialog->nMinPage;
    dialog->nToPage = dialog->nMaxPage;
    GtkPrintSettings* settings = job.settings.get();
    if (gtk_print_settings_get_print_pages(settings) == GTK_PRINT_PAGES_RANGES) {
        int count = 0;
        GtkPageRange* ranges = gtk_print_settings_get_page_ranges(settings, &count);
        for (int i = 0; i < count; ++i) {
            // An open range ("2-") ends with the document.
            int end = ranges[i].end < 0 ? dialog->nMaxPage - 1 : ranges[i].end;
            GtkPageRange inside{std::max<int>(ranges[i].start, dialog->nMinPage - 1),
                                std::min<int>(end, dialog->nMaxPage - 1)};
            if (inside.start <= inside.end)
                job.ranges.push_back(inside);
        }
        // The span of the ranges within the document, else of all of them.
        const GtkPageRange* spanned = job.ranges.empty() ? ranges : job.ranges.data();
        int spannedCount = job.ranges.empty() ? count : static_cast<int>(job.ranges.size());
        int first = INT_MAX, last = INT_MIN;
        for (int i = 0; i < spannedCount; ++i) {
            first = std::min(first, spanned[i].start);
            last = std::max(last, spanned[i].end);
        }
        if (count > 0) {
            dialog->nFromPage = clampPage(first + 1, dialog);
            dialog->nToPage = clampPage(last + 1, dialog);
        }
        g_free(ranges);
    }
    job.firstPage = dialog->nFromPage;
    // The job gets exactly the sheets laid out: the printer must not pick from them again.
    gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_ALL);
}

// The recorded pages as sheets: those in the ranges and the page set, reversed when asked, then
// the copies, collated or each page repeated.
std::vector<size_t> sheetOrder(const platform::PrintJob& job)
{
    std::vector<size_t> chosen;
    for (size_t i = 0; i < job.pages.size(); ++i) {
        int page = job.firstPage + static_cast<int>(i) - 1;
        auto holds = [&](const GtkPageRange& range) { return page >= range.start && page <= range.end; };
        if (job.ranges.empty() || std::any_of(job.ranges.begin(), job.ranges.end(), holds))
            chosen.push_back(i);
    }
    std::vector<size_t> sheets;
    for (size_t i = 0; i < chosen.size(); ++i)
        if (job.pageSet == GTK_PAGE_SET_ALL || (i % 2 == 0) == (job.pageSet == GTK_PAGE_SET_ODD))
            sheets.push_back(chosen[i]);
    if (job.reverse)
        std::reverse(sheets.begin(), sheets.end());
    std::vector<size_t> copies;
    int outer = job.collate ? job.copies : 1, inner = job.collate ? 1 : job.copies;
    for (int round = 0; round < outer; ++round)
        for (size_t sheet : sheets)
            copies.insert(copies.end(), inner, sheet);
    return copies;
}

BOOL presetDialog(PRINTDLGA* dialog)
{
    auto job = std::make_shared<platform::PrintJob>();
    job->path = presetTarget.path;
    job->widthPoints = presetTarget.widthMm / 25.4 * 72;
    job->heightPoints = presetTarget.heightMm / 25.4 * 72;
    dialog->nFromPage = presetTarget.fromPage ? clampPage(presetTarget.fromPage, dialog) : dialog->nMinPage;
    dialog->nToPage = presetTarget.toPage ? clampPage(presetTarget.toPage, dialog) : dialog->nMaxPage;
    dialog->nCopies = 1;
    dialog->hDC = printerContext(std::move(job), presetTarget.dotsPerInch);
    return TRUE;
}

int closeFile(platform::PrintJob& job)
{
    int result = job.file >= 0 ? close(job.file) : 0;
    job.file = -1;
    return result;
}

// Every byte of the PDF reaches the file, or the job knows why not.
cairo_status_t writeToFile(void* given, const unsigned char* data, unsigned int length)
{
    auto* job = static_cast<platform::PrintJob*>(given);
    while (length > 0 && !job->writeError) {
        ssize_t written = write(job->file, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            job->writeError = written < 0 ? errno : EIO;
            break;
        }
        data += written;
        length -= static_cast<unsigned int>(written);
    }
    return job->writeError ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

bool checkContext(HDC dc)
{
    if (dc && dc->printJob)
        return true;
    errno = EINVAL;
    return false;
}

}  // namespace

BOOL PrintDlgA(PRINTDLGA* dialog)
{
    if (!dialog)
        return FALSE;
    dialog->hDC = nullptr;
    if (!presetTarget.path.empty())
        return presetDialog(dialog);
    // Our own reference keeps the dialog alive when GTK destroys it by itself.
    platform::ObjectPtr<GtkWidget> held(GTK_WIDGET(
        g_object_ref_sink(gtk_print_unix_dialog_new("Drucken", platform::ownerWindow(dialog->hwndOwner)))));
    GtkWidget* widget = held.get();
    GtkPrintUnixDialog* printDialog = GTK_PRINT_UNIX_DIALOG(widget);
    gtk_print_unix_dialog_set_current_page(printDialog, -1);
    gtk_print_unix_dialog_set_manual_capabilities(
        printDialog, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES |
                                                       GTK_PRINT_CAPABILITY_COLLATE |
                                                       GTK_PRINT_CAPABILITY_REVERSE));
    gtk_window_set_modal(GTK_WINDOW(widget), TRUE);
    int answer = 0;
    g_signal_connect(widget, "response",
                     G_CALLBACK(+[](GtkDialog*, int response, gpointer given) { *static_cast<int*>(given) = response; }),
                     &answer);
    g_signal_connect(widget, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    gtk_window_present(GTK_WINDOW(widget));
    platform::pumpMessagesUntil([&] { return answer != 0; }, -1);
    gtk_widget_hide(widget);
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(printDialog);
    if (answer != GTK_RESPONSE_OK || !printer)
        return FALSE;
    auto job = std::make_shared<platform::PrintJob>();
    job->printer.reset(GTK_PRINTER(g_object_ref(printer)));
    job->settings.reset(gtk_print_unix_dialog_get_settings(printDialog));
    job->pageSetup.reset(GTK_PAGE_SETUP(g_object_ref(gtk_print_unix_dialog_get_page_setup(printDialog))));
    job->widthPoints = gtk_page_setup_get_paper_width(job->pageSetup.get(), GTK_UNIT_POINTS);
    job->heightPoints = gtk_page_setup_get_paper_height(job->pageSetup.get(), GTK_UNIT_POINTS);
    chosenPages(*job, dialog);
    dialog->nCopies = 1;
    int resolution = gtk_print_settings_get_resolution(job->settings.get());
    dialog->hDC = printerContext(std::move(job), resolution > 0 ? resolution : 300);
    return TRUE;
}

int StartDocA(HDC dc, const DOCINFOA* info)
{
    if (!checkContext(dc) || dc->printJob->running) {
        errno = EINVAL;
        return SP_ERROR;
    }
    platform::PrintJob& job = *dc->printJob;
    const char* title = info && info->lpszDocName ? info->lpszDocName : "Dokument";
    if (job.printer) {
        job.job.reset(gtk_print_job_new(title, job.printer.get(), job.settings.get(), job.pageSetup.get()));
        GError* failure = nullptr;
        cairo_surface_t* surface = gtk_print_job_get_surface(job.job.get(), &failure);
        if (!surface) {
            g_clear_error(&failure);
            job.job.reset();
            errno = EIO;
            return SP_ERROR;
        }
        job.surface.reset(cairo_surface_reference(surface));
        // What the printer leaves to the program.
        GtkPrintJob* sent = job.job.get();
        job.pageSet = gtk_print_job_get_page_set(sent);
        job.copies = std::max(1, gtk_print_job_get_num_copies(sent));
        job.collate = gtk_print_job_get_collate(sent);
        job.reverse = gtk_print_job_get_reverse(sent);
    } else {
        job.file = open(job.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (job.file < 0)
            return SP_ERROR;
        job.writeError = 0;
        job.surface.reset(cairo_pdf_surface_create_for_stream(writeToFile, &job, job.widthPoints, job.heightPoints));
        if (info && info->lpszDocName)
            cairo_pdf_surface_set_metadata(job.surface.get(), CAIRO_PDF_METADATA_TITLE, info->lpszDocName);
    }
    if (cairo_surface_status(job.surface.get()) != CAIRO_STATUS_SUCCESS) {
        job.surface.reset();
        job.job.reset();
        closeFile(job);
        errno = EIO;
        return SP_ERROR;
    }
    job.pages.clear();
    job.running = true;
    return ++lastJobId;
}

int StartPage(HDC dc)
{
    if (!checkContext(dc) || !dc->printJob->running) {
        errno = EINVAL;
        return SP_ERROR;
    }
    // The page is recorded in points; device units are the printer's dots.
    platform::PrintJob& job = *dc->printJob;
    cairo_rectangle_t paper{0, 0, job.widthPoints, job.heightPoints};
    job.pages.emplace_back(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &paper));
    dc->cairo.reset(cairo_create(job.pages.back().get()));
    cairo_scale(dc->cairo.get(), 72 / dc->resolution.dotsPerInchX, 72 / dc->resolution.dotsPerInchY);
    cairo_get_matrix(dc->cairo.get(), &dc->base);
    dc->clip.known = false;
    dc->lastFill.valid = false;
    return 1;
}

int EndPage(HDC dc)
{
    if (!checkContext(dc) || !dc->printJob->running) {
        errno = EINVAL;
        return SP_ERROR;
    }
    bool recorded = dc->cairo && cairo_status(dc->cairo.get()) == CAIRO_STATUS_SUCCESS;
    dc->cairo.reset();
    dc->lastFill.valid = false;
    if (!recorded) {
        errno = EIO;
        return SP_ERROR;
    }
    if (dc->printJob->abort && !dc->printJob->abort(dc, 0))
        return SP_APPABORT;
    return 1;
}

int EndDoc(HDC dc)
{
    if (!checkContext(dc) || !dc->printJob->running) {
        errno = EINVAL;
        return SP_ERROR;
    }
    platform::PrintJob& job = *dc->printJob;
    job.running = false;
    dc->cairo.reset();
    platform::CairoPtr sheet(cairo_create(job.surface.get()));
    for (size_t page : sheetOrder(job)) {
        cairo_set_source_surface(sheet.get(), job.pages[page].get(), 0, 0);
        cairo_paint(sheet.get());
        cairo_show_page(sheet.get());
    }
    sheet.reset();
    job.pages.clear();
    cairo_surface_finish(job.surface.get());
    bool written = cairo_surface_status(job.surface.get()) == CAIRO_STATUS_SUCCESS;
    job.surface.reset();
    int fileError = job.writeError;
    if (job.file >= 0 && closeFile(job) != 0 && !fileError)
        fileError = errno;
    if (fileError) {
        errno = fileError;
        return SP_ERROR;
    }
    if (job.job && written) {
        // The job goes to the printer; the wait keeps the windows alive. The state outlives a
        // wait that a WM_QUIT ends early.
        struct Sent {
            bool done = false;
            bool ok = false;
        };
        auto sent = std::make_shared<Sent>();
        gtk_print_job_send(
            job.job.get(),
            +[](GtkPrintJob*, gpointer given, const GError* failure) {
                auto& state = *static_cast<std::shared_ptr<Sent>*>(given);
                state->ok = failure == nullptr;
                state->done = true;
            },
            new std::shared_ptr<Sent>(sent), +[](gpointer given) { delete static_cast<std::shared_ptr<Sent>*>(given); });
        platform::pumpMessagesUntil([&] { return sent->done; }, -1);
        written = sent->ok;
    }
    job.job.reset();
    if (!written) {
        errno = EIO;
        return SP_ERROR;
    }
    return 1;
}

int SetAbortProc(HDC dc, ABORTPROC procedure)
{
    if (!checkContext(dc))
        return SP_ERROR;
    dc->printJob->abort = procedure;
    return 1;
}

namespace platform {

void setPrintToFile(const PrintToFile& target)
{
    presetTarget = target;
}

}  // namespace platform
