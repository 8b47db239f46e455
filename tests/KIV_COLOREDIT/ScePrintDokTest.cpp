// The editor's printed source under Xvfb: page layout, two pages printed into a PDF file and read back
// with poppler's tools, and the print preview opened with Ctrl+P, its colour and line-number toggles
// switched by keys and by clicks on its tool bar and seen in its pixels.
#include <gtest/gtest.h>
// gtest before Xlib, whose macros clash with its names
#include "platform/Gdi.h"
#include "support/XInput.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "EmptyResources.h"
#include "KIV_COLOREDIT/SColorEdit.h"
#include "KIV_COLOREDIT/ScePrintDok.h"
#include "KIV_COLOREDIT/ScePrintPreviewDlg.h"
#include "gui/SApplication.h"
#include "platform/MessageBox.h"
#include "platform/Print.h"
#include "platform/UiThread.h"
#include "support/CommandOutput.h"
#include "support/ResourceFolder.h"

namespace {

const std::string resources = std::string(PENDRIX_SOURCE_DIR) + "/resources/";

// What stands before the printed row "Zeile line": its row number, -1 for no number, -2 without that row.
int numberBefore(const std::string& printed, int line)
{
    std::istringstream in(printed);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    for (size_t i = 1; i + 1 < words.size(); ++i) {
        if (words[i] != "Zeile" || words[i + 1] != std::to_string(line))
            continue;
        const std::string& before = words[i - 1];
        bool digits = before.find_first_not_of("0123456789") == std::string::npos;
        return digits ? std::stoi(before) : -1;
    }
    return -2;
}

// n lines "Zeile 1" .. "Zeile n".
SString numberedLines(int n)
{
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += "Zeile " + std::to_string(i) + (i < n ? "\n" : "");
    return text.c_str();
}

class Frame : public SWindow {
public:
    const char* className() const override { return "PrintFrame"; }
};

ScePrintPreviewDlg* openPreview();

// Steps run one per timer tick while the preview's modal loop runs; a step returns false to be tried
// again. A step still waiting after ten seconds ends the preview, and the test fails.
std::vector<std::function<bool()>> steps;
size_t nextStep = 0;
DWORD stepStarted = 0;
void runStep(HWND, UINT, UINT_PTR, DWORD)
{
    static bool busy = false;
    if (busy || nextStep >= steps.size())
        return;
    busy = true;
    if (steps[nextStep]()) {
        ++nextStep;
        stepStarted = GetTickCount();
    } else if (GetTickCount() - stepStarted > 10000) {
        if (ScePrintPreviewDlg* dialog = openPreview())
            dialog->endDialog(2);
    }
    busy = false;
}

class ScePrintDokTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        readEmptyResources();
        copySourceImages();
    }

    void SetUp() override
    {
        setMessageBoxPresenter([this](const MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return IDOK;
        });
        frame.designedRect = SRect(0, 0, 700, 500, 0);
        ASSERT_TRUE(frame.create(nullptr));
        frame.show(SW_SHOW);
        editor.createCtrl(&frame, "", 10, 10, 640, 420, 0);
        ASSERT_TRUE(editor.isCreated());
        editor.setFont(10, "DejaVu Sans Mono", 400);
        editor.show(SW_SHOW);
        xinput::focusFollowsPointer();
        xinput::settle();
        page.editor = &editor;
        page.document = &editor.document;
        pdf = testing::TempDir() + "quelltext-" + std::to_string(getpid()) + ".pdf";
    }

    void TearDown() override
    {
        platform::setPrintToFile({});
        setMessageBoxPresenter(nullptr);
        unlink(pdf.c_str());
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }

    // Rows of a page of the text area with the default margins.
    int rowsPerPage() { return 25700 / editor.document.charSize.height; }

    void printToPdf()
    {
        platform::PrintToFile file;
        file.path = pdf;
        platform::setPrintToFile(file);
        ASSERT_EQ(page.print(&frame), 1);
    }
    // The text of one page, laid out as printed.
    std::string pageText(int number)
    {
        std::string which = std::to_string(number);
        return commandOutput("pdftotext -layout -f " + which + " -l " + which + " '" + pdf + "' - 2>&1");
    }

    Frame frame;
    SColorEdit editor;
    ScePrintDok page;
    std::string pdf;
    std::vector<std::string> boxes;
};

TEST_F(ScePrintDokTest, PagesFollowTheLineCountAndTheGutterOnlyNarrowsTheRows)
{
    ScePrintDok alone;
    EXPECT_EQ(alone.countPages(), 0) << "without a document";
    SceData unmeasured;
    alone.document = &unmeasured;
    EXPECT_EQ(alone.countPages(), 0) << "a character cell never measured lays out nothing";

    ASSERT_GT(editor.document.charSize.height, 0);
    const int rows = rowsPerPage();
    struct Case {
        int lines;
        int pages;
    } cases[] = {{1, 1}, {rows, 1}, {2 * rows, 2}, {2 * rows + 1, 3}};
    for (const Case& c : cases) {
        editor.setText(numberedLines(c.lines));
        EXPECT_EQ(page.countPages(), c.pages) << c.lines << " lines";
        EXPECT_EQ(page.linesPerPage, rows);
    }

    // Without the gutter a row holds the gutter's characters more, on as many pages.
    const int charWidth = editor.document.charSize.width;
    page.lineNumbers = 2;
    int pagesWith = page.countPages();
    int charsWith = page.charsPerLine;
    EXPECT_EQ(charsWith, (17500 - editor.document.gutterWidth) / charWidth);
    page.lineNumbers = 0;
    EXPECT_EQ(page.countPages(), pagesWith);
    EXPECT_EQ(page.charsPerLine, 17500 / charWidth);
    EXPECT_GE(page.charsPerLine - charsWith, editor.document.gutterWidth / charWidth);
}

TEST_F(ScePrintDokTest, TwoPagesPrintWithNumbersHeaderAndFooterAndLongRowsCut)
{
    const int rows = rowsPerPage();
    page.countPages();
    std::string longRow(static_cast<size_t>(page.charsPerLine), 'x');
    editor.setText(SString((longRow + "ENDE\n").c_str()) + numberedLines(rows + 3));
    page.header = "Quelltext";
    page.footer = "Seite %a/%s";
    printToPdf();
    std::string info = commandOutput("pdfinfo '" + pdf + "' 2>&1");
    size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 2);

    std::string first = pageText(1), second = pageText(2);
    EXPECT_NE(first.find("Seite 1/2"), std::string::npos) << first;
    EXPECT_NE(second.find("Seite 2/2"), std::string::npos) << second;
    EXPECT_NE(first.find("Quelltext"), std::string::npos) << "a header without placeholders on every page";
    EXPECT_NE(second.find("Quelltext"), std::string::npos);
    // The long row ends at the right margin; its rest is not printed on another row.
    size_t at = first.find(longRow);
    ASSERT_NE(at, std::string::npos) << first;
    EXPECT_EQ(first.find_first_not_of('x', at), at + longRow.size());
    EXPECT_EQ(first.find("ENDE"), std::string::npos);
    // Numbered rows: the first page ends with the last row that fits, the second goes on from there.
    EXPECT_EQ(numberBefore(first, 1), 2) << first;
    EXPECT_EQ(numberBefore(first, rows - 1), rows);
    EXPECT_EQ(numberBefore(first, rows), -2);
    EXPECT_EQ(numberBefore(second, rows), rows + 1) << second;

    // Without line numbers the rows start with their text.
    page.lineNumbers = 0;
    printToPdf();
    first = pageText(1);
    EXPECT_EQ(numberBefore(first, 1), -1) << first;
}

// The preview dialog while it runs; null before it exists.
ScePrintPreviewDlg* openPreview()
{
    for (int i = 0; i < application.windows.getCount(); ++i) {
        if (auto* dialog = dynamic_cast<ScePrintPreviewDlg*>(static_cast<SWindow*>(application.windows.getAt(i))))
            return dialog;
    }
    return nullptr;
}

struct Shade {
    int coloured = 0;  // clearly blue
    int dark = 0;      // black or grey ink
};

// The ink in the preview within the cells of row 0, columns first..first+count-1, of the page's
// text area, the gutter included as gutterCells at the left.
Shade inkOf(ScePrintPreviewDlg& dialog, const ScePrintDok& source, int gutterCells, int first, int count)
{
    SPrintPreviewControl& view = dialog.view;
    const SSize cell = source.document->charSize;
    int x = view.pageOrigin.x + source.leftMargin + (gutterCells + first) * cell.width;
    int y = view.pageOrigin.y - source.topMargin;
    SPoint from = view.device.logicalToDevice(SPoint(x, y));
    SPoint to = view.device.logicalToDevice(SPoint(x + count * cell.width, y - cell.height));
    Shade shade;
    for (int py = from.y + 1; py < to.y - 1; ++py) {
        for (int px = from.x + 1; px < to.x - 1; ++px) {
            COLORREF c = xinput::pixel(view.handle, px, py);
            int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            if (b > 150 && r < 100 && g < 100)
                ++shade.coloured;
            else if (r < 160 && std::abs(r - g) < 20 && std::abs(r - b) < 20)
                ++shade.dark;
        }
    }
    return shade;
}

TEST_F(ScePrintDokTest, CtrlPOpensThePreviewWhoseTogglesSwitchColourAndNumbersByKeyAndClick)
{
    ASSERT_EQ(editor.loadSchema((resources + "avr_c.syn").c_str()), 1);
    editor.setText(SString("return 0;\n") + numberedLines(rowsPerPage() + 2));
    ASSERT_TRUE(xinput::pumpUntil([&] {
        std::lock_guard<std::recursive_mutex> guard(editor.document.lines.getMutex());
        return editor.document.lines.getAt(0).rules.getRulAt(0) != nullptr;
    }));
    SPoint at = editor.cursor.positionToPoint(0, 0, 'l', 't');
    xinput::click(editor.handle, at.x + 1, at.y + 3);
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.hasFocus() != 0; }));

    ScePrintPreviewDlg* dialog = nullptr;
    ScePrintDok* source = nullptr;
    const int gutter = editor.document.gutterWidth / editor.document.charSize.width;
    auto press = [](KeySym key) {
        xinput::key(key, true);
        xinput::key(key, false);
    };
    auto clickButton = [&](int id) {
        SRect rect = dialog->toolbar.getButtonRect(id);
        if (rect.width <= 0)
            return false;
        xinput::click(dialog->toolbar.handle, rect.x + rect.width / 2, rect.y + rect.height / 2);
        return true;
    };
    Shade colourShown, plainShown, numbersOn, numbersOff;
    steps = {[&] { return xinput::shownWindowTitled("Druckvorschau", true); },
             [&] {
                 dialog = openPreview();
                 source = dialog ? dynamic_cast<ScePrintDok*>(dialog->view.document) : nullptr;
                 return source != nullptr;
             },
             [&] {
                 SString footer = source->footer;
                 EXPECT_EQ(std::string(footer), "%a/%s");
                 EXPECT_TRUE(source->header.isEmpty());
                 EXPECT_EQ(source->getPageCount(), 2);
                 EXPECT_EQ(source->blackAndWhite, 0) << "each preview starts in colour";
                 EXPECT_EQ(source->lineNumbers, 2) << "and with line numbers";
                 EXPECT_EQ(dialog->toolbar.getButtonState(dialog->colourButtonId) & TBSTATE_CHECKED, TBSTATE_CHECKED);
                 press(XK_space);  // real size: a character is some pixels wide
                 return true;
             },
             [&] {
                 if (std::abs(dialog->view.zoom - 1.0f) > 0.001f)
                     return false;
                 colourShown = inkOf(*dialog, *source, gutter, 0, 6);
                 return colourShown.coloured > 0;
             },
             [&] {
                 press(XK_f);
                 return true;
             },
             [&] {
                 if (source->blackAndWhite != 1)
                     return false;
                 plainShown = inkOf(*dialog, *source, gutter, 0, 6);
                 return plainShown.coloured == 0 && plainShown.dark > 0;
             },
             [&] {
                 EXPECT_EQ(dialog->toolbar.getButtonState(dialog->colourButtonId) & TBSTATE_CHECKED, 0);
                 return clickButton(dialog->colourButtonId);
             },
             [&] {
                 if (source->blackAndWhite != 0)
                     return false;
                 // The gutter holds the black row number where the coloured text starts without it.
                 numbersOn = inkOf(*dialog, *source, 0, 0, gutter);
                 return numbersOn.coloured == 0 && numbersOn.dark > 0;
             },
             [&] {
                 press(XK_z);
                 return true;
             },
             [&] {
                 if (source->lineNumbers != 0)
                     return false;
                 numbersOff = inkOf(*dialog, *source, 0, 0, gutter);
                 return numbersOff.coloured > 0;
             },
             [&] {
                 EXPECT_EQ(source->getPageCount(), 2) << "the gutter changes no page count";
                 return clickButton(dialog->numbersButtonId);
             },
             [&] { return source->lineNumbers == 2; },
             [&] {
                 press(XK_Escape);
                 return true;
             }};
    nextStep = 0;
    stepStarted = GetTickCount();
    UINT_PTR timer = SetTimer(nullptr, 0, 20, runStep);
    xinput::tap(XK_p, {XK_Control_L});
    KillTimer(nullptr, timer);
    EXPECT_EQ(nextStep, steps.size()) << "stopped before step " << nextStep;
    EXPECT_EQ(openPreview(), nullptr) << "the dialog ends with the preview";
    EXPECT_TRUE(xinput::pumpUntil([&] { return editor.hasFocus() != 0; })) << "the editor has the focus again";
}

}  // namespace
