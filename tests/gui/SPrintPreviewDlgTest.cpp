// The print preview under Xvfb, driven with real keys and clicks while its modal loop runs: turning
// pages, zoom steps and modes, the painted page, printing from the preview, Escape.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gui/SDevice.h"
#include "gui/SPrintDok.h"
#include "gui/SPrintPreviewDlg.h"
#include "gui/SWindow.h"
#include "platform/Print.h"
#include "platform/UiThread.h"
#include "ResourceFolder.h"
#include "XInput.h"

namespace {

// Three pages; each paints a black band across its top.
class Dreiseiter : public SPrintDok {
public:
    int countPages() override { return 3; }
    int printPage(int page, SDevice* device) override
    {
        painted.push_back(page);
        device->rectangle(SRect(0, 0, pageSize.width, -3000, 0), 0, 0);
        return 1;
    }
    void endPreview() override { ++ended; }

    std::vector<int> painted;
    int ended = 0;
};

class Vorschau : public SPrintPreviewDlg {
public:
    SString text(int id) { return buttonOf(id) ? buttonOf(id)->getWindowText() : SString("?"); }
    HWND buttonTitled(const char* title)
    {
        for (auto& button : buttons)
            if (button->getWindowText() == SString(title))
                return button->handle;
        return nullptr;
    }
};

// Steps run one per timer tick while the modal loop runs; a step returns false to be tried again.
std::vector<std::function<bool()>> steps;
size_t nextStep = 0;
void runStep(HWND, UINT, UINT_PTR, DWORD)
{
    static bool busy = false;
    if (busy || nextStep >= steps.size())
        return;
    busy = true;
    if (steps[nextStep]())
        ++nextStep;
    busy = false;
}

void press(KeySym key, KeySym modifier = 0)
{
    if (modifier)
        xinput::key(modifier, true);
    xinput::key(key, true);
    xinput::key(key, false);
    if (modifier)
        xinput::key(modifier, false);
}

class SPrintPreviewDlgTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        resources = new ResourceFolder;
    }
    static void TearDownTestSuite() { delete resources; }
    static inline ResourceFolder* resources = nullptr;
    void SetUp() override
    {
        owner.designedRect.set(0, 0, 300, 200, 0);
        owner.style = WS_POPUP | WS_VISIBLE;
        ASSERT_TRUE(owner.create(nullptr));
        dialog.style = WS_POPUP | WS_CAPTION | WS_THICKFRAME;
        dialog.title = "Druckvorschau";
        dialog.designedRect.set(10, 10, 800, 580, 0);
        ASSERT_TRUE(dialog.create(&owner));
        steps.clear();
        nextStep = 0;
    }

    SWindow owner;
    Dreiseiter dok;  // outlives the dialog, whose view ends its preview
    Vorschau dialog;
};

// A step that presses a key once, then waits until the page button shows expected.
std::function<bool()> keyShowing(Vorschau& dialog, KeySym key, const char* expected)
{
    return [&dialog, key, expected, pressed = false]() mutable {
        if (!pressed) {
            press(key);
            pressed = true;
        }
        return dialog.text(dialog.pageButton) == SString(expected);
    };
}

TEST_F(SPrintPreviewDlgTest, PagesTurnWithKeysAndButtonsAndStopAtTheEnds)
{
    steps = {[this] { return xinput::shownWindowTitled("Druckvorschau", true); },
             [this] { return dialog.text(dialog.pageButton) == SString("1 von 3"); },
             keyShowing(dialog, XK_Next, "2 von 3"),
             keyShowing(dialog, XK_End, "3 von 3"),
             // On the last page the next page stays: the texts are written again.
             [this] {
                 dialog.nextPage();
                 return dialog.view.page == 3;
             },
             [this] {
                 HWND back = dialog.buttonTitled("<");
                 xinput::click(back, 5, 5);
                 return true;
             },
             [this] { return dialog.text(dialog.pageButton) == SString("2 von 3"); },
             keyShowing(dialog, XK_Home, "1 von 3"),
             keyShowing(dialog, XK_Prior, "1 von 3"),
             [this] {
                 xinput::click(dialog.buttonTitled(">|"), 5, 5);
                 return true;
             },
             [this] { return dialog.text(dialog.pageButton) == SString("3 von 3"); },
             [this] { return !dok.painted.empty() && dok.painted.back() == 3; },
             [] {
                 press(XK_Escape);
                 return true;
             }};
    nextStep = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, runStep);
    dialog.preview(&dok);
    EXPECT_EQ(dialog.exitCode, 2);
    KillTimer(nullptr, timer);
    EXPECT_EQ(nextStep, steps.size());
    EXPECT_TRUE(IsWindowEnabled(owner.handle));
    EXPECT_EQ(dok.pageSize.width, 21000);
}

TEST_F(SPrintPreviewDlgTest, TheWholePageIsShownOnTheBackgroundAndZoomStepsFollowTheirScale)
{
    std::string fitted;
    COLORREF around = 0, page = 0, band = 0;
    steps = {[this] { return xinput::shownWindowTitled("Druckvorschau", true); },
             [&] {
                 // The fitted zoom: the whole page with its border fits the view's height.
                 SSize client = dialog.view.getClientSize();
                 float expected = std::min(client.width * 2540.0f / 96 / 23000, client.height * 2540.0f / 96 / 31700);
                 if (std::fabs(dialog.view.zoom - expected) > 0.01f)
                     return false;
                 fitted = static_cast<const char*>(dialog.text(dialog.zoomButton));
                 // Left of the centred page the background, on it white below the black band.
                 SPoint origin = dialog.view.device.logicalToDevice(dialog.view.pageOrigin);
                 around = xinput::pixel(dialog.view.handle, 3, client.height / 2);
                 page = xinput::pixel(dialog.view.handle, client.width / 2, client.height / 2);
                 band = xinput::pixel(dialog.view.handle, client.width / 2, origin.y + 5);
                 return page == RGB(255, 255, 255);
             },
             [] {
                 press(XK_space);
                 return true;
             },
             [this] { return dialog.text(dialog.zoomButton) == SString("100%"); },
             // At real size the page is larger than the view: the arrow keys scroll it.
             [] {
                 press(XK_Down);
                 press(XK_Right);
                 return true;
             },
             [this] { return dialog.view.scroll.getPosVer() > 0 && dialog.view.scroll.getPosHor() > 0; },
             [] {
                 press(XK_KP_Add);
                 return true;
             },
             [this] { return dialog.text(dialog.zoomButton) == SString("110%"); },
             [] {
                 press(XK_KP_Subtract);
                 press(XK_KP_Subtract);
                 return true;
             },
             [this] { return dialog.text(dialog.zoomButton) == SString("90%"); },
             [] {
                 press(XK_Escape);
                 return true;
             }};
    UINT_PTR timer = SetTimer(nullptr, 0, 20, runStep);
    dialog.preview(&dok);
    EXPECT_EQ(dialog.exitCode, 2);
    KillTimer(nullptr, timer);
    EXPECT_EQ(nextStep, steps.size());
    EXPECT_EQ(around, 0xFF8080u);
    EXPECT_EQ(page, RGB(255, 255, 255));
    EXPECT_EQ(band, RGB(0, 0, 0));
    EXPECT_EQ(fitted.back(), '%');
    EXPECT_EQ(dok.ended, 0) << "the view still exists";
}

TEST_F(SPrintPreviewDlgTest, ZoomStepsAndPageWidthFollowingTheSize)
{
    dialog.view.document = &dok;
    dialog.show(SW_SHOWNORMAL);
    xinput::settle();
    struct Step {
        int from;
        bool in;
        int to;
    } cases[] = {{100, true, 110}, {200, true, 250}, {5, true, 6},  {250, false, 200},
                 {200, false, 190}, {10, false, 9},  {1, false, 1}, {195, true, 200}};
    for (const Step& c : cases) {
        dialog.view.setZoom(static_cast<float>(c.from) / 100);
        if (c.in)
            dialog.zoomIn();
        else
            dialog.zoomOut();
        EXPECT_EQ(std::lround(dialog.view.zoom * 100), c.to) << c.from << (c.in ? " +" : " -");
    }

    // Page width keeps fitting the width as the dialog is resized.
    dialog.zoomPageWidth();
    for (int width : {800, 600}) {
        dialog.setWindowRect(10, 10, width, 500, 1);
        xinput::settle();
        SSize client = dialog.view.getClientSize();
        EXPECT_NEAR(dialog.view.zoom, client.width * 2540.0f / 96 / 23000, 0.01f) << width;
        EXPECT_EQ(dialog.view.zoomMode, -1.0f);
    }
}

TEST_F(SPrintPreviewDlgTest, CtrlPPrintsTheDocumentFromThePreview)
{
    std::string pdf = testing::TempDir() + "vorschau-" + std::to_string(getpid()) + ".pdf";
    platform::PrintToFile file;
    file.path = pdf;
    platform::setPrintToFile(file);
    steps = {[this] { return xinput::shownWindowTitled("Druckvorschau", true); },
             [] {
                 press(XK_p, XK_Control_L);
                 return true;
             },
             [&pdf] { return access(pdf.c_str(), F_OK) == 0; },
             [] {
                 press(XK_Escape);
                 return true;
             }};
    UINT_PTR timer = SetTimer(nullptr, 0, 20, runStep);
    dialog.preview(&dok);
    EXPECT_EQ(dialog.exitCode, 2);
    KillTimer(nullptr, timer);
    platform::setPrintToFile({});
    EXPECT_EQ(nextStep, steps.size());
    std::string info;
    if (FILE* pipe = popen(("pdfinfo '" + pdf + "'").c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            info.append(buffer, got);
        pclose(pipe);
    }
    unlink(pdf.c_str());
    size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + at + 6), 3);
}

}  // namespace
