// The print preview under Xvfb, driven with real keys and clicks on its tool bar while its modal loop
// runs: the bar's buttons, images and tips, turning pages, zoom steps and modes, the painted page,
// printing from the preview, Escape and the exit button.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "gui/SDevice.h"
#include "gui/SPrintDok.h"
#include "gui/SPrintPreviewDlg.h"
#include "gui/SWindow.h"
#include "platform/Print.h"
#include "platform/UiThread.h"
#include "support/CommandOutput.h"
#include "support/ResourceFolder.h"
#include "support/XInput.h"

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
    // The text a tool button shows; "?" without such a button.
    SString text(int id)
    {
        char shown[64] = {};
        TBBUTTONINFO info{sizeof info, TBIF_TEXT, 0, 0, 0, 0, 0, 0, shown, sizeof shown};
        if (SendMessage(toolbar.handle, TB_GETBUTTONINFO, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&info)) < 0)
            return "?";
        return shown;
    }
    // The id of the button whose tool tip starts with tip; 0 without one.
    int buttonTipped(const char* tip)
    {
        for (int i = 0; i < toolbar.getButtonCount(); ++i) {
            TBBUTTON button{};
            SendMessage(toolbar.handle, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button));
            SString value;
            if (toolbar.toolTips.lookup(button.idCommand, value) && value.startsWith(tip))
                return button.idCommand;
        }
        return 0;
    }
    // Clicks the middle of a tool button with the pointer once it is laid out; false until then.
    bool click(int id)
    {
        SRect rect = toolbar.getButtonRect(id);
        if (rect.width <= 0 || !IsWindowVisible(toolbar.handle))
            return false;
        xinput::click(toolbar.handle, rect.x + rect.width / 2, rect.y + rect.height / 2);
        return true;
    }
};

// Steps run one per timer tick while the modal loop runs; a step returns false to be tried again. A
// step still waiting after ten seconds ends the running dialog, and the test fails.
std::vector<std::function<bool()>> steps;
size_t nextStep = 0;
DWORD stepStarted = 0;
SDialog* running = nullptr;
void runStep(HWND, UINT, UINT_PTR, DWORD)
{
    static bool busy = false;
    if (busy || nextStep >= steps.size())
        return;
    busy = true;
    if (nextStep == 0 && stepStarted == 0)
        stepStarted = GetTickCount();
    if (steps[nextStep]()) {
        ++nextStep;
        stepStarted = GetTickCount();
    } else if (GetTickCount() - stepStarted > 10000 && running) {
        running->endDialog(2);
    }
    busy = false;
}

class SPrintPreviewDlgTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        resources = new ResourceFolder;
        copySourceImages();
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
        stepStarted = 0;
        running = &dialog;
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
            xinput::press(key);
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
             [this] { return dialog.click(dialog.buttonTipped("Zur vorherigen")); },
             [this] { return dialog.text(dialog.pageButton) == SString("2 von 3"); },
             keyShowing(dialog, XK_Home, "1 von 3"),
             keyShowing(dialog, XK_Prior, "1 von 3"),
             [this] { return dialog.click(dialog.buttonTipped("Zur letzten")); },
             [this] { return dialog.text(dialog.pageButton) == SString("3 von 3"); },
             [this] { return !dok.painted.empty() && dok.painted.back() == 3; },
             [this] { return dialog.click(dialog.buttonTipped("Druckvorschau schließen")); }};
    nextStep = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, runStep);
    dialog.preview(&dok);
    EXPECT_EQ(dialog.exitCode, 2) << "the exit button is the dialog's Cancel";
    KillTimer(nullptr, timer);
    EXPECT_EQ(nextStep, steps.size());
    EXPECT_FALSE(IsWindow(dialog.handle));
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
                 xinput::press(XK_space);
                 return true;
             },
             [this] { return dialog.text(dialog.zoomButton) == SString("100%"); },
             // At real size the page is larger than the view: the arrow keys scroll it.
             [] {
                 xinput::press(XK_Down);
                 xinput::press(XK_Right);
                 return true;
             },
             [this] { return dialog.view.scroll.getPosVer() > 0 && dialog.view.scroll.getPosHor() > 0; },
             [] {
                 xinput::press(XK_KP_Add);
                 return true;
             },
             [this] { return dialog.text(dialog.zoomButton) == SString("110%"); },
             [] {
                 xinput::press(XK_KP_Subtract);
                 xinput::press(XK_KP_Subtract);
                 return true;
             },
             [this] { return dialog.text(dialog.zoomButton) == SString("90%"); },
             [this] { return dialog.click(dialog.buttonTipped("Die Seite größer")); },
             [this] { return dialog.text(dialog.zoomButton) == SString("100%"); },
             [this] { return dialog.click(dialog.buttonTipped("Die ganzen Breite")); },
             [this] { return dialog.view.zoomMode == -1.0f && dialog.text(dialog.zoomButton) != SString("100%"); },
             [] {
                 xinput::press(XK_Escape);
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

// Plus and minus zoom from the main keyboard as from the keypad, whatever modifier types them.
TEST_F(SPrintPreviewDlgTest, PlusAndMinusOfTheMainKeyboardZoom)
{
    struct Case {
        KeySym key;
        const char* zoom;
    } cases[] = {{XK_plus, "110%"}, {XK_plus, "120%"}, {XK_minus, "110%"}, {XK_KP_Subtract, "100%"},
                 {XK_minus, "90%"}, {XK_KP_Add, "100%"}};
    steps = {[this] { return xinput::shownWindowTitled("Druckvorschau", true); },
             [] {
                 xinput::press(XK_space);
                 return true;
             },
             [this] { return dialog.text(dialog.zoomButton) == SString("100%"); }};
    for (const Case& c : cases) {
        steps.push_back([c] {
            xinput::typeSymbol(c.key);
            return true;
        });
        steps.push_back([this, c] { return dialog.text(dialog.zoomButton) == SString(c.zoom); });
    }
    steps.push_back([] {
        xinput::press(XK_Escape);
        return true;
    });
    UINT_PTR timer = SetTimer(nullptr, 0, 20, runStep);
    dialog.preview(&dok);
    KillTimer(nullptr, timer);
    EXPECT_EQ(nextStep, steps.size()) << "stopped before step " << nextStep;
}

TEST_F(SPrintPreviewDlgTest, TheToolBarHoldsItsButtonsWithImagesTextsAndTips)
{
    dialog.view.document = &dok;
    dialog.show(SW_SHOWNORMAL);
    xinput::settle();
    struct Row {
        const char* text;  // null for a separator
        const char* tip;
    } rows[] = {{"Drucken", "Den Druck starten. (Strg+P)"},
                {nullptr, nullptr},
                {"ganze Seite", "Ganze Seite anzeigen. (Taste G)"},
                {"ganze Breite", "Die ganzen Breite der Seite der anzeigen. (Taste B)"},
                {" ", "Die Seite kleiner anzeigen. (Taste Minus)"},
                {nullptr, "Die Seite in realer Größe anzeigen. (Leertaste)"},
                {" ", "Die Seite größer anzeigen. (Taste Plus)"},
                {nullptr, nullptr},
                {" ", "Zur ersten Seite wechseln. (Pos1)"},
                {" ", "Zur vorherigen Seite wechseln. (Bild auf)"},
                {nullptr, ""},
                {" ", "Zur nächsten Seite wechseln. (Bild ab)"},
                {" ", "Zur letzten Seite wechseln. (Ende)"},
                {nullptr, nullptr},
                {"Beenden", "Druckvorschau schließen. (ESC)"}};
    ASSERT_EQ(dialog.toolbar.getButtonCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
        TBBUTTON button{};
        SendMessage(dialog.toolbar.handle, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button));
        if (!rows[i].tip) {
            EXPECT_EQ(button.fsStyle, BTNS_SEP) << i;
            continue;
        }
        EXPECT_EQ(button.fsStyle, BTNS_AUTOSIZE | BTNS_SHOWTEXT) << i;
        EXPECT_GE(button.iBitmap, 0) << i << ": every button has its image";
        if (rows[i].text) {
            EXPECT_EQ(dialog.text(button.idCommand), SString(rows[i].text)) << i;
        }
        SString tip;
        dialog.toolbar.toolTips.lookup(button.idCommand, tip);
        EXPECT_EQ(tip, SString(rows[i].tip)) << i;
    }
    EXPECT_EQ(dialog.text(dialog.zoomButton).getAt(dialog.text(dialog.zoomButton).getLength() - 1), '%');
    EXPECT_EQ(dialog.text(2), SString("Beenden")) << "the exit button is the dialog's Cancel";
    // The view starts below the bar; the pointer over the page button, which has no tip, shows the bar's text.
    EXPECT_GT(dialog.view.getWindowRect(0).y, dialog.coolbar.getWindowRect(0).getBottom() - 1);
    auto pointAt = [&](int id) {
        SRect rect;
        ASSERT_TRUE(xinput::pumpUntil([&] { return (rect = dialog.toolbar.getButtonRect(id)).width > 0; }));
        SPoint middle(rect.x + rect.width / 2, rect.y + rect.height / 2);
        xinput::moveTo(dialog.toolbar.handle, middle.x + 1, middle.y);
        xinput::moveTo(dialog.toolbar.handle, middle.x, middle.y);
        ASSERT_TRUE(xinput::pumpUntil([&] { return dialog.toolbar.lastMouse.x == middle.x; }))
            << "the bar heard the pointer at x " << dialog.toolbar.lastMouse.x << ", not " << middle.x;
    };
    pointAt(dialog.pageButton);
    EXPECT_STREQ(dialog.toolbar.getToolTipText(), "Toolbar-Schaltflächen");
    pointAt(dialog.buttonTipped("Den Druck"));
    EXPECT_STREQ(dialog.toolbar.getToolTipText(), "Den Druck starten. (Strg+P)");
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

// Both bars stay; they scroll only where the page outgrows the view. The whole page fits the view at
// every size of the dialog; at real size the page outgrows the view of the last size, and each bar's
// page is the view's share of the page with its border; at page width nothing scrolls across.
TEST_F(SPrintPreviewDlgTest, ScrollBarsScrollOnlyWhereThePageOutgrowsTheView)
{
    dialog.view.document = &dok;
    dialog.show(SW_SHOWNORMAL);
    xinput::settle();
    auto bars = [&] { return GetWindowLong(dialog.view.handle, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
    // Whether a request to the far end moves the view; it goes back to the start.
    auto scrolls = [&](int bar) {
        const UINT message = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
        dialog.view.sendMessage(message, SB_BOTTOM, 0);
        const int pos = bar == SB_HORZ ? dialog.view.scroll.getPosHor() : dialog.view.scroll.getPosVer();
        dialog.view.sendMessage(message, SB_TOP, 0);
        return pos != 0;
    };
    for (SSize size : {SSize(1000, 480), SSize(820, 760), SSize(907, 613), SSize(800, 580)}) {
        dialog.setWindowRect(10, 10, size.width, size.height, 1);
        xinput::settle();
        const std::string name = std::to_string(size.width) + " x " + std::to_string(size.height);
        EXPECT_EQ(bars(), WS_HSCROLL | WS_VSCROLL) << name;
        EXPECT_FALSE(scrolls(SB_HORZ)) << name;
        EXPECT_FALSE(scrolls(SB_VERT)) << name;
    }
    xinput::screenshot(dialog.handle, "preview-whole-page");

    dialog.zoomRealSize();
    xinput::settle();
    EXPECT_TRUE(scrolls(SB_HORZ));
    EXPECT_TRUE(scrolls(SB_VERT));
    SSize client = dialog.view.getClientSize();
    struct Axis {
        int bar, content, pixels;
    } axes[] = {{SB_HORZ, 23000, client.width}, {SB_VERT, 31700, client.height}};
    for (const Axis& axis : axes) {
        SCROLLINFO info{};
        info.fMask = SIF_RANGE | SIF_PAGE;
        dialog.view.scroll.getScrollInfo(axis.bar, &info);
        EXPECT_EQ(info.nMax - info.nMin + 1, axis.content) << axis.bar;
        EXPECT_NEAR(static_cast<int>(info.nPage), axis.pixels * 2540 / 96, 30) << axis.bar;
    }
    xinput::screenshot(dialog.handle, "preview-real-size");
    dialog.zoomWholePage();
    xinput::settle();
    EXPECT_FALSE(scrolls(SB_HORZ));
    EXPECT_FALSE(scrolls(SB_VERT));

    // Page width in a view about as tall as the page: the page takes the view's width.
    dialog.zoomPageWidth();
    for (int height = 1100; height <= 1160; height += 10) {
        dialog.setWindowRect(10, 10, 800, height, 1);
        xinput::settle();
        const int width = dialog.view.getClientSize().width;
        EXPECT_FALSE(scrolls(SB_HORZ)) << height;
        EXPECT_NEAR(dialog.view.zoom, width * 2540.0f / 96 / 23000, 0.001f) << height;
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
                 xinput::press(XK_p, XK_Control_L);
                 return true;
             },
             [&pdf] { return access(pdf.c_str(), F_OK) == 0; },
             [] {
                 xinput::press(XK_Escape);
                 return true;
             }};
    UINT_PTR timer = SetTimer(nullptr, 0, 20, runStep);
    dialog.preview(&dok);
    EXPECT_EQ(dialog.exitCode, 2);
    KillTimer(nullptr, timer);
    platform::setPrintToFile({});
    EXPECT_EQ(nextStep, steps.size());
    std::string info = commandOutput("pdfinfo '" + pdf + "'");
    unlink(pdf.c_str());
    size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + at + 6), 3);
}

}  // namespace
