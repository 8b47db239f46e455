// Print jobs written for real into PDF files and read back with poppler's tools: pages, paper,
// what each page shows and where; cancelled, stopped and failing jobs; GTK's printer dialog answered
// with the pointer and keys.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "gui/SDevice.h"
#include "gui/SPrintDok.h"
#include "gui/SWindow.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"
#include "support/CommandOutput.h"
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include "support/XInput.h"

namespace {

// A document of count pages: page n shows "Seite n" and a black square 20 mm wide whose top-left
// corner lies n x 20 mm right of and 20 mm below the page's corner.
class NumberedDok : public SPrintDok {
public:
    explicit NumberedDok(int count) : count(count) {}
    int countPages() override { return count; }
    int onBeginDocument() override { return begin; }
    int printPage(int page, SDevice* device) override
    {
        printed.push_back(page);
        device->setFont("DejaVu Sans", 14, 0, 0, 400);
        device->textOut(2000, -6000, SString("Seite ") + SString::fromInt(page));
        device->rectangle(SRect(page * 2000, -2000, 2000, -2000, 0), 0, 0);
        return page == stopAfter ? 0 : 1;
    }

    int count;
    int begin = 1;
    int stopAfter = 0;
    std::vector<int> printed;
};

class SPrintDokTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The printer dialog's file chooser keeps its settings in memory.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
    }
    void SetUp() override
    {
        folder = testing::TempDir() + "pendrix-print-" + std::to_string(getpid());
        mkdir(folder.c_str(), 0700);
        pdf = folder + "/druck.pdf";
        setMessageBoxPresenter([this](const MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::setPrintToFile({});
        setMessageBoxPresenter(nullptr);
        for (const std::string& name : {pdf, folder + "/page.pgm"})
            unlink(name.c_str());
        rmdir(folder.c_str());
    }
    void target(int from = 0, int to = 0, double width = 210, double height = 297)
    {
        platform::PrintToFile file;
        file.path = pdf;
        file.widthMm = width;
        file.heightMm = height;
        file.fromPage = from;
        file.toPage = to;
        platform::setPrintToFile(file);
    }
    std::string info() { return commandOutput("pdfinfo '" + pdf + "' 2>&1"); }
    // The page count pdfinfo reads; -1 without one.
    int pageCount()
    {
        std::string shown = info();
        size_t at = shown.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(shown.c_str() + at + 6);
    }
    std::string text() { return commandOutput("pdftotext -layout '" + pdf + "' - 2>&1"); }
    // Page page rendered at one pixel per millimetre, grey values row by row.
    std::vector<unsigned char> render(int page, int& width, int& height)
    {
        std::string base = folder + "/page";
        commandOutput("pdftoppm -gray -r 25.4 -singlefile -f " + std::to_string(page) + " '" + pdf + "' '" + base +
                      "' 2>&1");
        std::ifstream in(base + ".pgm", std::ios::binary);
        std::string magic;
        int depth = 0;
        in >> magic >> width >> height >> depth;
        in.get();
        std::vector<unsigned char> pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return pixels;
    }

    std::string folder;
    std::string pdf;
    std::vector<std::string> boxes;
    SWindow owner;
};

TEST_F(SPrintDokTest, TwoPagesGoIntoThePdfOnA4WithTheirContentInPlace)
{
    target();
    NumberedDok dok(2);
    ASSERT_EQ(dok.print(&owner), 1);
    EXPECT_EQ(dok.printed, (std::vector<int>{1, 2}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(pageCount(), 2);
    EXPECT_NE(info().find("595.276 x 841.89 pts (A4)"), std::string::npos) << info();
    std::string shown = text();
    size_t first = shown.find("Seite 1"), second = shown.find("Seite 2"), feed = shown.find('\f');
    ASSERT_NE(first, std::string::npos) << shown;
    ASSERT_NE(second, std::string::npos) << shown;
    EXPECT_LT(first, feed);
    EXPECT_GT(second, feed);
    // The paper in whole printer dots (600 dpi).
    EXPECT_NEAR(dok.pageSize.width, 21000, 5);
    EXPECT_NEAR(dok.pageSize.height, 29700, 5);

    // The square of page n spans n x 20 to n x 20 + 20 mm across and 20 to 40 mm down.
    for (int page : {1, 2}) {
        int width = 0, height = 0;
        std::vector<unsigned char> pixels = render(page, width, height);
        ASSERT_GE(width, 210);
        ASSERT_GE(height, 297);
        auto grey = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
        EXPECT_LT(grey(page * 20 + 10, 30), 64) << "page " << page;
        EXPECT_GT(grey(page * 20 + 10, 45), 192) << "page " << page;
        EXPECT_GT(grey(page * 20 + 10, 15), 192) << "page " << page;
        EXPECT_GT(grey((3 - page) * 20 + 10, 30), 192) << "page " << page;
    }
}

TEST_F(SPrintDokTest, ChosenPagesOnlyAndThePapersSizeForTheDocument)
{
    target(2, 3, 215.9, 279.4);
    NumberedDok dok(5);
    ASSERT_EQ(dok.print(&owner), 1);
    EXPECT_EQ(dok.printed, (std::vector<int>{2, 3}));
    EXPECT_EQ(pageCount(), 2);
    EXPECT_NE(info().find("612 x 792 pts (letter)"), std::string::npos) << info();
    std::string shown = text();
    EXPECT_EQ(shown.find("Seite 1"), std::string::npos);
    EXPECT_NE(shown.find("Seite 3"), std::string::npos);
    EXPECT_EQ(dok.pageSize.width, 21590);
    EXPECT_NEAR(dok.pageSize.height, 27940, 5);
}

TEST_F(SPrintDokTest, StoppedAndCancelledJobs)
{
    // A page that answers 0 ends the job after its own page.
    target();
    NumberedDok stopped(3);
    stopped.stopAfter = 2;
    EXPECT_EQ(stopped.print(&owner), 0);
    EXPECT_EQ(stopped.printed, (std::vector<int>{1, 2}));
    EXPECT_EQ(pageCount(), 2);
    unlink(pdf.c_str());

    // A document that declines to begin prints nothing and writes nothing.
    NumberedDok declined(2);
    declined.begin = 0;
    EXPECT_EQ(declined.print(&owner), 0);
    EXPECT_TRUE(declined.printed.empty());
    EXPECT_NE(access(pdf.c_str(), F_OK), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SPrintDokTest, OutputThatCannotBeWrittenIsReportedAndNotPrinted)
{
    struct Case {
        std::string path;
        const char* call;
    } cases[] = {{folder + "/fehlt/druck.pdf", "Fehler beim Drucken (StartDoc("},
                 {"/dev/full", "Fehler beim Drucken (End"}};
    for (const Case& c : cases) {
        platform::PrintToFile file;
        file.path = c.path;
        platform::setPrintToFile(file);
        boxes.clear();
        NumberedDok dok(2);
        EXPECT_EQ(dok.print(&owner), 0) << c.path;
        ASSERT_EQ(boxes.size(), 1u) << c.path;
        EXPECT_EQ(boxes[0].rfind(c.call, 0), 0u) << boxes[0];
    }
}

// Steps run one a tick while the printer dialog's loop goes on; a step returns false to be tried again.
std::vector<std::function<bool()>> steps;
size_t nextStep = 0;
std::chrono::steady_clock::time_point stepsDeadline;

// The shown GTK window of the type.
GtkWidget* shownWindow(GType type)
{
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* it = windows; it && !found; it = it->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(it->data, type) && gtk_widget_get_mapped(GTK_WIDGET(it->data)))
            found = GTK_WIDGET(it->data);
    g_list_free(windows);
    return found;
}

void runStep(HWND, UINT, UINT_PTR, DWORD)
{
    bool open = nextStep < steps.size() || shownWindow(GTK_TYPE_PRINT_UNIX_DIALOG);
    if (open && std::chrono::steady_clock::now() > stepsDeadline) {
        // Steps that never come true fail the test instead of leaving the dialogs open.
        ADD_FAILURE() << "step " << nextStep << " of " << steps.size() << " did not come true";
        nextStep = steps.size();
        stepsDeadline = std::chrono::steady_clock::time_point::max();
        for (GType type : {GTK_TYPE_FILE_CHOOSER_DIALOG, GTK_TYPE_PRINT_UNIX_DIALOG})
            if (GtkWidget* dialog = shownWindow(type))
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    }
    if (nextStep < steps.size() && steps[nextStep]())
        ++nextStep;
}

// Runs the steps, one a tick, while the printer dialog's loop goes on.
UINT_PTR startSteps()
{
    nextStep = 0;
    stepsDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    return SetTimer(nullptr, 0, 20, runStep);
}

// The GTK printer dialog shows over its owner while messages go on; Escape cancels the job.
TEST_F(SPrintDokTest, EscapeInThePrinterDialogCancels)
{
    owner.designedRect.set(0, 0, 300, 200, 0);
    owner.style = WS_POPUP | WS_VISIBLE;
    ASSERT_TRUE(owner.create(nullptr));
    steps = {[] { return xinput::shownWindowTitled("Drucken", true); },
             [] {
                 xinput::press(XK_Escape);
                 return true;
             }};
    UINT_PTR timer = startSteps();
    NumberedDok dok(2);
    EXPECT_EQ(dok.print(&owner), 0);
    KillTimer(nullptr, timer);
    EXPECT_EQ(nextStep, steps.size());
    EXPECT_TRUE(dok.printed.empty());
    EXPECT_TRUE(boxes.empty());
}

// The printer dialog's widgets, looked up in GTK to aim the pointer at them.
GtkWidget* printDialog()
{
    return shownWindow(GTK_TYPE_PRINT_UNIX_DIALOG);
}

// The first shown widget under root, depth first, that wanted accepts.
GtkWidget* findWidget(GtkWidget* root, const std::function<bool(GtkWidget*)>& wanted)
{
    if (!root || !gtk_widget_get_mapped(root))
        return nullptr;
    if (wanted(root))
        return root;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(root)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(root));
        for (GList* it = children; it && !found; it = it->next)
            found = findWidget(GTK_WIDGET(it->data), wanted);
        g_list_free(children);
    }
    return found;
}

// Whether the widget belongs to the options the chosen printer adds to the dialog.
bool printerOption(GtkWidget* widget)
{
    for (GtkWidget* up = widget; up; up = gtk_widget_get_parent(up))
        if (g_str_equal(G_OBJECT_TYPE_NAME(up), "GtkPrinterOptionWidget"))
            return true;
    return false;
}

// The widget in column 0 of the grid row that holds widget.
GtkWidget* rowStart(GtkWidget* widget, int rowOffset = 0)
{
    GtkWidget* grid = gtk_widget_get_parent(widget);
    int top = 0;
    gtk_container_child_get(GTK_CONTAINER(grid), widget, "top-attach", &top, nullptr);
    return gtk_grid_get_child_at(GTK_GRID(grid), 0, top + rowOffset);
}

void clickAt(GtkWidget* widget, int x, int y)
{
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    int inTop = 0, downTop = 0, originX = 0, originY = 0;
    gtk_widget_translate_coordinates(widget, top, x, y, &inTop, &downTop);
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    XTestFakeMotionEvent(xinput::display(), -1, originX + inTop, originY + downTop, CurrentTime);
    XTestFakeButtonEvent(xinput::display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(xinput::display(), 1, False, CurrentTime);
    XFlush(xinput::display());
}

void clickMiddle(GtkWidget* widget)
{
    clickAt(widget, gtk_widget_get_allocated_width(widget) / 2, gtk_widget_get_allocated_height(widget) / 2);
}

void focus(GtkWidget* window)
{
    XSetInputFocus(xinput::display(), gdk_x11_window_get_xid(gtk_widget_get_window(window)), RevertToParent,
                   CurrentTime);
    XFlush(xinput::display());
}

// Clicks the file printer's row once the list shows it.
bool clickFilePrinter()
{
    GtkWidget* list = findWidget(printDialog(), [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); });
    if (!list)
        return false;
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
    GtkTreeIter row;
    for (bool more = gtk_tree_model_get_iter_first(model, &row); more; more = gtk_tree_model_iter_next(model, &row))
        for (int column = 0; column < gtk_tree_model_get_n_columns(model); ++column) {
            if (gtk_tree_model_get_column_type(model, column) != G_TYPE_OBJECT)
                continue;
            GObject* object = nullptr;
            gtk_tree_model_get(model, &row, column, &object, -1);
            bool filePrinter = GTK_IS_PRINTER(object) && gtk_printer_is_virtual(GTK_PRINTER(object));
            if (object)
                g_object_unref(object);
            if (!filePrinter)
                continue;
            GtkTreePath* path = gtk_tree_model_get_path(model, &row);
            GdkRectangle cell;
            gtk_tree_view_get_cell_area(GTK_TREE_VIEW(list), path, nullptr, &cell);
            gtk_tree_path_free(path);
            int x = 0, y = 0;
            gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(list), cell.width / 2,
                                                              cell.y + cell.height / 2, &x, &y);
            clickAt(list, x, y);
            return true;
        }
    return false;
}

// A step that clicks the widget found once it is shown and its place has settled.
void clickStep(std::function<GtkWidget*()> widget)
{
    steps.push_back([widget, last = GdkRectangle{}]() mutable {
        GtkWidget* found = widget();
        GdkRectangle place{};
        if (found) {
            gtk_widget_get_allocation(found, &place);
            gtk_widget_translate_coordinates(found, gtk_widget_get_toplevel(found), 0, 0, &place.x, &place.y);
        }
        bool settled = found && place.width > 1 && gdk_rectangle_equal(&place, &last);
        last = place;
        if (settled)
            clickMiddle(found);
        return settled;
    });
}

void waitStep(std::function<bool()> done)
{
    steps.push_back(std::move(done));
}

void keyStep(KeySym key, KeySym modifier = 0)
{
    steps.push_back([key, modifier] {
        xinput::press(key, modifier);
        return true;
    });
}

// Select all in the focused entry, then the text, one key a tick.
void typeSteps(const std::string& text)
{
    keyStep(XK_a, XK_Control_L);
    for (KeySym sym : xinput::symbolsOf(text))
        steps.push_back([sym] {
            xinput::typeSymbol(sym);
            return true;
        });
}

GtkWidget* fileButton()
{
    return findWidget(printDialog(), [](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && !GTK_IS_TOGGLE_BUTTON(w) && printerOption(w);
    });
}

GtkWidget* pdfChoice()
{
    return findWidget(printDialog(), [](GtkWidget* w) {
        return GTK_IS_RADIO_BUTTON(w) && printerOption(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "PDF") == 0;
    });
}

GtkWidget* rangeEntry()
{
    return findWidget(printDialog(), [](GtkWidget* w) {
        return GTK_IS_ENTRY(w) && !GTK_IS_SPIN_BUTTON(w) && !printerOption(w) && GTK_IS_GRID(gtk_widget_get_parent(w));
    });
}

GtkWidget* copiesSpin()
{
    return findWidget(printDialog(), [](GtkWidget* w) { return GTK_IS_SPIN_BUTTON(w) && !printerOption(w); });
}

// Collate lies one row below the copies, reverse two.
GtkWidget* copiesCheck(int row)
{
    GtkWidget* spin = copiesSpin();
    return spin ? rowStart(spin, row) : nullptr;
}

// The label of the dialog's tab number index.
GtkWidget* tab(int index)
{
    GtkWidget* tabs = findWidget(printDialog(), [](GtkWidget* w) { return GTK_IS_NOTEBOOK(w); });
    return tabs ? gtk_notebook_get_tab_label(GTK_NOTEBOOK(tabs), gtk_notebook_get_nth_page(GTK_NOTEBOOK(tabs), index))
                : nullptr;
}

GtkWidget* pageSetCombo()
{
    return findWidget(printDialog(), [](GtkWidget* w) {
        return GTK_IS_COMBO_BOX(w) && !printerOption(w) &&
               gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(w)), nullptr) == 3;
    });
}

bool active(GtkWidget* widget)
{
    return widget && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
}

// The page numbers pdftotext reads, page after page.
std::vector<int> pagesShown(const std::string& text)
{
    std::vector<int> pages;
    for (size_t at = text.find("Seite "); at != std::string::npos; at = text.find("Seite ", at + 1))
        pages.push_back(std::atoi(text.c_str() + at + 6));
    return pages;
}

// The printer dialog answered with the pointer and keys: the file printer, PDF, a file in the test's
// folder, the pages, copies, collation and order, then Print.
TEST_F(SPrintDokTest, ThePrinterDialogPrintsTheChosenPagesIntoTheChosenFile)
{
    struct Case {
        std::string range;
        int copies;
        bool collate;
        bool reverse;
        GtkPageSet pageSet;
        std::vector<int> printed;
        std::vector<int> sheets;
    } cases[] = {
        {"", 1, false, false, GTK_PAGE_SET_ALL, {1, 2, 3}, {1, 2, 3}},
        {"2", 1, false, false, GTK_PAGE_SET_ALL, {2}, {2}},
        {"1,3", 1, false, false, GTK_PAGE_SET_ALL, {1, 2, 3}, {1, 3}},
        {"2-,7", 1, false, false, GTK_PAGE_SET_ALL, {2, 3}, {2, 3}},
        {"2-3", 2, true, false, GTK_PAGE_SET_ALL, {2, 3}, {2, 3, 2, 3}},
        {"", 2, false, true, GTK_PAGE_SET_ALL, {1, 2, 3}, {3, 3, 2, 2, 1, 1}},
        {"", 1, false, false, GTK_PAGE_SET_EVEN, {1, 2, 3}, {2}},
        {"", 2, true, true, GTK_PAGE_SET_ODD, {1, 2, 3}, {3, 1, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        unlink(pdf.c_str());
        steps.clear();
        // The pointer is aimed once the dialog shows where it is.
        waitStep([] {
            return printDialog() && xinput::shownWindowTitled(gtk_window_get_title(GTK_WINDOW(printDialog())), true);
        });
        waitStep(clickFilePrinter);
        clickStep(fileButton);
        // The pointer on the chooser, away from the completion list under its name field.
        waitStep([] {
            GtkWidget* chooser = shownWindow(GTK_TYPE_FILE_CHOOSER_DIALOG);
            if (!chooser || !xinput::restPointerOn(gtk_window_get_title(GTK_WINDOW(chooser))))
                return false;
            focus(chooser);
            return true;
        });
        typeSteps(pdf);
        // The chooser may still be completing the folder typed: Return again until it has closed.
        waitStep([tick = 0]() mutable {
            if (!shownWindow(GTK_TYPE_FILE_CHOOSER_DIALOG))
                return true;
            if (tick++ % 25 == 0)
                xinput::press(XK_Return);
            return false;
        });
        waitStep([this] {
            GtkWidget* button = fileButton();
            if (!button || !g_str_has_suffix(gtk_button_get_label(GTK_BUTTON(button)), "/druck.pdf"))
                return false;
            focus(printDialog());
            return true;
        });
        clickStep(pdfChoice);
        waitStep([] { return active(pdfChoice()); });
        if (!c.range.empty()) {
            clickStep([] { return rangeEntry() ? rowStart(rangeEntry()) : nullptr; });
            waitStep([] { return rangeEntry() && active(rowStart(rangeEntry())); });
            clickStep(rangeEntry);
            typeSteps(c.range);
            waitStep([c] { return rangeEntry() && c.range == gtk_entry_get_text(GTK_ENTRY(rangeEntry())); });
        }
        for (int copies = 2; copies <= c.copies; ++copies) {
            // The spin button's plus sits at its right end.
            steps.push_back([] {
                GtkWidget* spin = copiesSpin();
                if (spin)
                    clickAt(spin, gtk_widget_get_allocated_width(spin) - 12, gtk_widget_get_allocated_height(spin) / 2);
                return spin != nullptr;
            });
            waitStep([copies] { return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(copiesSpin())) == copies; });
        }
        for (auto [row, wanted] : {std::pair{1, c.collate}, std::pair{2, c.reverse}}) {
            steps.push_back([row, wanted] {
                if (active(copiesCheck(row)) != wanted)
                    clickMiddle(copiesCheck(row));
                return true;
            });
            waitStep([row, wanted] { return active(copiesCheck(row)) == wanted; });
        }
        if (c.pageSet != GTK_PAGE_SET_ALL) {
            // Even or odd sheets are chosen on the second tab, in the combo box of three.
            clickStep([] { return tab(1); });
            clickStep(pageSetCombo);
            waitStep([] {
                gboolean shown = FALSE;
                if (GtkWidget* combo = pageSetCombo())
                    g_object_get(combo, "popup-shown", &shown, nullptr);
                return shown == TRUE;
            });
            for (int down = 0; down < c.pageSet; ++down)
                keyStep(XK_Down);
            keyStep(XK_Return);
            waitStep([c] { return gtk_combo_box_get_active(GTK_COMBO_BOX(pageSetCombo())) == c.pageSet; });
            // Back on the first tab, where the Print button's mnemonic is the only one of its letter.
            clickStep([] { return tab(0); });
        }
        // The dialog reaches below a small screen: its Print button is pressed by its mnemonic.
        steps.push_back([] {
            GtkWidget* print = gtk_dialog_get_widget_for_response(GTK_DIALOG(printDialog()), GTK_RESPONSE_OK);
            GtkWidget* label = findWidget(print, [](GtkWidget* w) { return GTK_IS_LABEL(w); });
            xinput::press(gdk_keyval_to_lower(gtk_label_get_mnemonic_keyval(GTK_LABEL(label))), XK_Alt_L);
            return true;
        });
        UINT_PTR timer = startSteps();
        NumberedDok dok(3);
        int printed = dok.print(&owner);
        KillTimer(nullptr, timer);
        EXPECT_EQ(nextStep, steps.size());
        ASSERT_EQ(printed, 1);
        EXPECT_EQ(dok.printed, c.printed);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(pageCount(), static_cast<int>(c.sheets.size()));
        EXPECT_EQ(pagesShown(text()), c.sheets);
        // The document's page is the paper the dialog chose, in whole printer dots (300 dpi).
        double width = 0, height = 0;
        std::string shown = info();
        size_t at = shown.find("Page size:");
        ASSERT_NE(at, std::string::npos) << shown;
        std::sscanf(shown.c_str() + at, "Page size: %lf x %lf", &width, &height);
        EXPECT_NEAR(dok.pageSize.width, width / 72 * 2540, 9);
        EXPECT_NEAR(dok.pageSize.height, height / 72 * 2540, 9);
    }
}

}  // namespace
