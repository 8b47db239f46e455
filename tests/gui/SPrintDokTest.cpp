// Print jobs written for real into PDF files and read back with poppler's tools: pages, paper,
// what each page shows and where; cancelled, stopped and failing jobs; the GTK printer dialog.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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
#include "XInput.h"

namespace {

std::string run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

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
    static void SetUpTestSuite() { ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)"; }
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
    std::string info() { return run("pdfinfo '" + pdf + "' 2>&1"); }
    // The page count pdfinfo reads; -1 without one.
    int pageCount()
    {
        std::string shown = info();
        size_t at = shown.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(shown.c_str() + at + 6);
    }
    std::string text() { return run("pdftotext -layout '" + pdf + "' - 2>&1"); }
    // Page page rendered at one pixel per millimetre, grey values row by row.
    std::vector<unsigned char> render(int page, int& width, int& height)
    {
        std::string base = folder + "/page";
        run("pdftoppm -gray -r 25.4 -singlefile -f " + std::to_string(page) + " '" + pdf + "' '" + base + "' 2>&1");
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

// The GTK printer dialog shows over its owner while messages go on; Escape cancels the job.
std::vector<std::function<bool()>> steps;
size_t nextStep = 0;
void runStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (nextStep < steps.size() && steps[nextStep]())
        ++nextStep;
}

TEST_F(SPrintDokTest, EscapeInThePrinterDialogCancels)
{
    owner.designedRect.set(0, 0, 300, 200, 0);
    owner.style = WS_POPUP | WS_VISIBLE;
    ASSERT_TRUE(owner.create(nullptr));
    steps = {[] { return xinput::shownWindowTitled("Drucken", true); },
             [] {
                 xinput::key(XK_Escape, true);
                 xinput::key(XK_Escape, false);
                 return true;
             }};
    nextStep = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, runStep);
    NumberedDok dok(2);
    EXPECT_EQ(dok.print(&owner), 0);
    KillTimer(nullptr, timer);
    EXPECT_EQ(nextStep, steps.size());
    EXPECT_TRUE(dok.printed.empty());
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
