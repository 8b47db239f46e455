// Frame windows and dialogs under Xvfb: bars around the client area, the stored position (and one
// on no screen left unused), the run-time layouter writing controlpos.ini, a dialog run modally
// with Tab, Shift+Tab, Enter and Escape typed on the keyboard, and a frame resized from outside.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gui/SApplicationBasic.h"
#include "gui/SButton.h"
#include "gui/SDialog.h"
#include "gui/SFrameWindow.h"
#include "gui/SResources.h"
#include "platform/UiThread.h"
#include "support/XInput.h"
#include "support/ResourceFolder.h"
#include "support/WindowManager.h"


namespace {

class Hauptfenster : public SFrameWindow {
public:
    Hauptfenster()
    {
        showBadge = 0;
        designedRect.set(40, 30, 500, 360, 0);
        style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    }
    const char* className() const override { return "Hauptfenster"; }
};

// A pane in one colour with an edge of another along its right side, as an editor with its scroll bar.
const COLORREF paneColour = RGB(40, 40, 200), edgeColour = RGB(40, 160, 40);
constexpr int edgeWidth = 8;

class Bereich : public SWindow {
public:
    Bereich()
    {
        style = WS_CHILD | WS_VISIBLE;
        device.setBackgroundColor(static_cast<int>(paneColour));
    }
    const char* className() const override { return "Bereich"; }
    void onPaint(SDevice* on) override
    {
        SSize size = getClientSize();
        on->fillRectangle(SRect(size.width - edgeWidth, 0, edgeWidth, size.height, 0), static_cast<int>(edgeColour));
    }
};

// A frame whose pane fills what its bars leave of the client area.
class Ausgelegt : public Hauptfenster {
public:
    void onSize(int, int, int) override
    {
        if (pane.isCreated())
            pane.setWindowRect(getInnerClientRect(), 1);
    }
    Bereich pane;
};

// Steps run one per timer tick while a modal loop runs; a step returns false to be tried again.
std::vector<std::function<bool()>> steps;
size_t nextStep = 0;
void runStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (nextStep < steps.size() && steps[nextStep]())
        ++nextStep;
}

class SFrameWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!applicationBasic.userConfig.isOpen()) {
            static std::string config = testing::TempDir() + "frame-config";
            mkdir(config.c_str(), 0700);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        }
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        // Resources from a program folder of this suite, read from its directory.
        program = new ResourceFolder;
    }
    // The folder goes before the global resources object saves its files at exit.
    static void TearDownTestSuite()
    {
        delete program;
    }
    static inline ResourceFolder* program = nullptr;
    void SetUp() override
    {
        steps.clear();
        nextStep = 0;
        applicationBasic.openUserConfigFile();
        applicationBasic.userConfig.writeSection("Hauptfenster", "");
    }
};

TEST_F(SFrameWindowTest, BarsTakeTheirPlaceAroundTheClientArea)
{
    Hauptfenster frame;
    ASSERT_TRUE(frame.create(nullptr));
    EXPECT_EQ(frame.createStatusBar(), 1);
    EXPECT_EQ(frame.createStatusBar(), 0);
    frame.createScrollBars(1, 1);
    EXPECT_TRUE(IsWindowVisible(frame.hScrollBar.handle));
    EXPECT_TRUE(IsWindowVisible(frame.vScrollBar.handle));
    SSize client = frame.getClientSize();
    SRect status = frame.statusBar.getWindowRect(0);
    SRect vertical = frame.vScrollBar.getWindowRect(0);
    SRect horizontal = frame.hScrollBar.getWindowRect(0);
    EXPECT_EQ(frame.barMargins.height, status.height + horizontal.height);
    EXPECT_EQ(frame.barMargins.width, vertical.width);
    EXPECT_EQ(horizontal.getBottom(), client.height - status.height) << "the scroll bar sits on the status bar";
    EXPECT_EQ(vertical.getRight(), client.width);
    EXPECT_EQ(vertical.getBottom(), horizontal.y);
    EXPECT_EQ(horizontal.getRight(), vertical.x);

    // Both bars show on screen though they have nothing to scroll: each stands out plainly from
    // the frame's background.
    auto background = static_cast<COLORREF>(frame.device.getBackgroundColor());
    auto stands = [&](HWND bar, int x, int y) {
        COLORREF shown = xinput::pixel(bar, x, y);
        int apart = 0;
        for (int shift : {0, 8, 16}) {
            apart += std::abs(static_cast<int>((shown >> shift) & 0xFF) -
                              static_cast<int>((background >> shift) & 0xFF));
        }
        return apart > 96;
    };
    ASSERT_TRUE(xinput::pumpUntil(
        [&] { return xinput::pixel(frame.handle, client.width / 2, client.height / 2) == background; }));
    int across = horizontal.height / 2;
    EXPECT_TRUE(xinput::pumpUntil([&] { return stands(frame.hScrollBar.handle, across, across); }));
    across = vertical.width / 2;
    EXPECT_TRUE(xinput::pumpUntil([&] { return stands(frame.vScrollBar.handle, across, across); }));
}

TEST_F(SFrameWindowTest, PositionIsStoredAndUsedUnlessItLiesOnNoScreen)
{
    {
        Hauptfenster frame;
        frame.savePosition = 1;
        ASSERT_TRUE(frame.create(nullptr));
        frame.setWindowRect(100, 50, 640, 480, 1);
        ASSERT_TRUE(xinput::pumpUntil([&] {
            return applicationBasic.userConfig.getValue("Hauptfenster", "winpos", "") == SString("100,50,640,480");
        }));
        frame.close();
        EXPECT_STREQ(applicationBasic.userConfig.getValue("Hauptfenster", "winpostype", ""), "std");
    }
    {
        Hauptfenster again;
        again.savePosition = 1;
        ASSERT_TRUE(again.create(nullptr));
        EXPECT_EQ(again.getWindowRect(1).toString(","), SString("100,50,640,480"));
    }
    // A screen unplugged since: the window opens where it would without a stored place.
    applicationBasic.userConfig.setValue("Hauptfenster", "winpos", "5000,4000,640,480");
    Hauptfenster unplugged;
    unplugged.savePosition = 1;
    ASSERT_TRUE(unplugged.create(nullptr));
    EXPECT_EQ(unplugged.getWindowRect(1).toString(","), SString("40,30,500,360"));
}

TEST_F(SFrameWindowTest, LayouterMovesAControlAndStoresItInControlpos)
{
    Hauptfenster frame;
    ASSERT_TRUE(frame.create(nullptr));
    SButton button;
    button.createCtrl(&frame, "Knopf", 20, -60, 80, 22, 0);
    ASSERT_TRUE(xinput::pumpUntil([&] { return xinput::shownWhereTold(frame.handle); }));
    SRect before = button.getWindowRect(0);
    globalResources.controlPositions.setValue("Hauptfenster", "Veraltet", "1,2,3,4");
    frame.startPositioning();
    ASSERT_EQ(frame.positioningActive, 1);
    HWND overlay = GetWindow(frame.handle, GW_CHILD);
    ASSERT_NE(overlay, button.handle) << "the overlay lies on top";
    xinput::settle();
    xinput::dragBy(overlay, 40, 11, 33, 21);
    SRect moved = button.getWindowRect(0);
    EXPECT_EQ(moved.x, (before.x + 33) / 10 * 10);
    EXPECT_EQ(moved.y, (before.y + 21) / 10 * 10);
    frame.endPositioning();
    EXPECT_EQ(frame.positioningActive, 0);
    EXPECT_EQ(globalResources.controlPositions.getValue("Hauptfenster", "SButton,20,-60,80,22", ""),
              moved.toString(","));
    EXPECT_STREQ(globalResources.controlPositions.getValue("Hauptfenster", "Veraltet", "-"), "-")
        << "the section is written anew";
    EXPECT_FALSE(IsWindow(overlay));
}

TEST_F(SFrameWindowTest, PositionChangedRunsTheResizeStepsOnlyForANewSize)
{
    Hauptfenster frame;
    frame.savePosition = 1;
    ASSERT_TRUE(frame.create(nullptr));
    for (UINT flags : {UINT(SWP_NOSIZE | SWP_NOZORDER), UINT(SWP_NOMOVE | SWP_NOZORDER)}) {
        applicationBasic.userConfig.setValue("Hauptfenster", "winpos", "");
        WINDOWPOS position{frame.handle, nullptr, 40, 30, 500, 360, flags};
        SendMessage(frame.handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
        EXPECT_EQ(applicationBasic.userConfig.getValue("Hauptfenster", "winpos", "").isEmpty(),
                  (flags & SWP_NOSIZE) != 0)
            << flags;
    }
}

// Scroll Lock pressed on the keyboard: the virtual key and scan code the frame saw.
class Tastenfenster : public Hauptfenster {
public:
    int onKeyDown(int character, int scanCode, int virtualKey, int firstPress) override
    {
        keys.emplace_back(virtualKey, scanCode);
        return Hauptfenster::onKeyDown(character, scanCode, virtualKey, firstPress);
    }
    std::vector<std::pair<int, int>> keys;
};

TEST_F(SFrameWindowTest, ScrollLockSwitchesPositioningOnlyWhileTheLayouterIsAllowed)
{
    Tastenfenster frame;
    frame.title = "Rollen";
    ASSERT_TRUE(frame.create(nullptr));
    ASSERT_TRUE(xinput::pumpUntil([] { return xinput::shownWindowTitled("Rollen", true); }));
    int allowedBefore = globalResources.layouterAllowed;
    struct Case {
        int allowed;
        int activeAfter;
    };
    // Four presses leave the lock as it was.
    for (Case c : {Case{1, 1}, Case{1, 0}, Case{0, 0}, Case{0, 0}}) {
        globalResources.layouterAllowed = c.allowed;
        frame.keys.clear();
        xinput::tap(XK_Scroll_Lock);
        ASSERT_TRUE(xinput::pumpUntil([&] { return !frame.keys.empty(); })) << "no key reached the frame";
        EXPECT_EQ(frame.keys.front(), std::make_pair(VK_SCROLL, 70)) << "virtual key and scan code";
        EXPECT_EQ(frame.positioningActive, c.activeAfter) << "allowed " << c.allowed;
    }
    globalResources.layouterAllowed = allowedBefore;
}

// A frame with the badge in its bottom-left corner.
class Abzeichenfenster : public Hauptfenster {
public:
    Abzeichenfenster()
    {
        showBadge = 1;
        title = "Abzeichen";
    }
};

TEST_F(SFrameWindowTest, BadgeShowsItsPictureAndTellsWhetherTheLayouterIsAllowed)
{
    copySourceImages();
    Hauptfenster without;
    ASSERT_TRUE(without.create(nullptr));
    EXPECT_FALSE(without.badge.handle) << "a window that clears the flag has no badge";
    int allowedBefore = globalResources.layouterAllowed;
    const SString credit = "Diese Anwendung wurde mit der \r\nKIV-Bibliothek erstellt.";
    for (int allowed : {1, 0}) {
        globalResources.layouterAllowed = allowed;
        Abzeichenfenster frame;
        ASSERT_TRUE(frame.create(nullptr));
        ASSERT_TRUE(frame.badge.handle);
        SSize client = frame.getClientSize();
        EXPECT_EQ(frame.badge.getWindowRect(0).toString(","), SRect(0, client.height - 35, 70, 35, 0).toString(","));
        ASSERT_TRUE(frame.badge.tooltip);
        EXPECT_STREQ(frame.badge.tooltip->text,
                     allowed ? SString("Klicken Sie hier für den Laufzeit-Layouter.\r\n\r\n") + credit : credit);
        if (!allowed)
            continue;
        // The picture's blue, a letter's white, and the frame showing through its corner.
        ASSERT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(frame.badge.handle, 4, 17) == RGB(0x1F, 0x4E, 0x9A); }))
            << std::hex << xinput::pixel(frame.badge.handle, 4, 17);
        EXPECT_EQ(xinput::pixel(frame.badge.handle, 9, 10), RGB(255, 255, 255));
        EXPECT_EQ(xinput::pixel(frame.badge.handle, 0, 0), xinput::pixel(frame.handle, 200, 100));
    }
    globalResources.layouterAllowed = allowedBefore;
}

// Presses on the badge at x and, once its menu shows, types the keys and releases.
void chooseFromBadgeMenu(SFrameWindow& frame, int x, std::initializer_list<KeySym> keys)
{
    POINT at = xinput::onScreen(frame.badge.handle, x, 17);
    steps.push_back([at] { return xinput::pixel(nullptr, at.x + 3, at.y + 3) == COLORREF(0xEBB9B9); });
    for (KeySym key : keys)
        steps.push_back([key] {
            xinput::press(key);
            return true;
        });
    steps.push_back([] {
        XTestFakeButtonEvent(xinput::display(), 1, False, CurrentTime);
        XFlush(xinput::display());
        return true;
    });
    xinput::moveTo(at.x, at.y);
    xinput::button(1, true);
}

TEST_F(SFrameWindowTest, BadgeMenuStartsPositioningAndShowsTheInfoBox)
{
    copySourceImages();
    Abzeichenfenster frame;
    ASSERT_TRUE(frame.create(nullptr));
    ASSERT_TRUE(xinput::pumpUntil(
        [&] { return xinput::shownWindowTitled("Abzeichen", true) && xinput::shownWhereTold(frame.handle); }));
    UINT_PTR timer = SetTimer(nullptr, 0, 20, runStep);

    chooseFromBadgeMenu(frame, 20, {XK_Down, XK_Return});
    EXPECT_TRUE(xinput::pumpUntil([&] { return frame.positioningActive == 1 && nextStep == steps.size(); }))
        << "Positionierung";
    frame.endPositioning();

    steps.clear();
    nextStep = 0;
    MessageBoxRequest shown{};
    setMessageBoxPresenter([&](const MessageBoxRequest& request) {
        shown = request;
        return IDOK;
    });
    // Elsewhere on the badge: a second press on the same spot would be a double click.
    chooseFromBadgeMenu(frame, 50, {XK_Down, XK_Down, XK_Return});
    EXPECT_TRUE(xinput::pumpUntil([&] { return !shown.text.empty() && nextStep == steps.size(); }));
    setMessageBoxPresenter(nullptr);
    EXPECT_EQ(shown.caption, "Info");
    EXPECT_EQ(shown.type & MB_ICONINFORMATION, UINT(MB_ICONINFORMATION));
    EXPECT_EQ(shown.text, "Bevor Sie Ihre Anwendung weitergeben, sollten Sie die \r\nbenutzten Ressourcen und Einstellungen in "
                     "das fertige Programm binden.\r\nWählen Sie dazu 'Ressourcen einbinden' im Menü des "
                     "Entwicklungswerkzeugs.");
    EXPECT_EQ(frame.positioningActive, 0);
    KillTimer(nullptr, timer);
}

class Einstellungen : public SDialog {
public:
    const char* className() const override { return "Einstellungen"; }
};

// Once the dialog has the keyboard: each key, after the focus is where the one before put it.
void typeIntoDialog(const std::string& title, const std::vector<std::pair<KeySym, HWND>>& keys)
{
    steps.push_back([title] { return xinput::shownWindowTitled(title, true); });
    HWND expected = nullptr;
    for (auto [key, focus] : keys) {
        steps.push_back([key, expected] {
            if (expected && GetFocus() != expected)
                return false;
            if (key == XK_ISO_Left_Tab) {
                xinput::key(XK_Shift_L, true);
                xinput::press(XK_Tab);
                xinput::key(XK_Shift_L, false);
            } else {
                xinput::press(key);
            }
            return true;
        });
        expected = focus;
    }
}

TEST_F(SFrameWindowTest, DialogRunsModallyWithTabEnterAndEscape)
{
    Hauptfenster frame;
    ASSERT_TRUE(frame.create(nullptr));
    UINT_PTR timer = SetTimer(nullptr, 0, 20, runStep);
    for (int round = 0; round < 2; ++round) {
        Einstellungen dialog;
        dialog.showBadge = 0;
        dialog.designedRect.set(-1, -1, 320, 200, 0);
        dialog.style = WS_POPUP | WS_CAPTION;
        dialog.title = "Einstellungen";
        ASSERT_TRUE(dialog.create(&frame));
        dialog.createOkButton("OK", -180, -40, 80, 25);
        dialog.createCancelButton("Abbrechen", -90, -40, 80, 25);
        steps.clear();
        nextStep = 0;
        HWND ok = dialog.okButton.handle, cancel = dialog.cancelButton.handle;
        if (round == 0)
            typeIntoDialog("Einstellungen", {{XK_Tab, ok}, {XK_Tab, cancel}, {XK_Tab, ok}, {XK_ISO_Left_Tab, cancel},
                                             {XK_Escape, nullptr}});
        else
            typeIntoDialog("Einstellungen", {{XK_Tab, ok}, {XK_Return, nullptr}});
        int code = dialog.showModal(0);
        EXPECT_EQ(code, round == 0 ? 2 : 1);
        EXPECT_EQ(nextStep, steps.size());
        EXPECT_TRUE(IsWindowEnabled(frame.handle)) << "the owner is enabled again";
    }
    KillTimer(nullptr, timer);
}

// Under a reparenting window manager (twm in the test's X session).
class SFrameWindowManagerTest : public SFrameWindowTest {
protected:
    static void SetUpTestSuite()
    {
        SFrameWindowTest::SetUpTestSuite();
        ASSERT_TRUE(windowManager.start(DisplayString(xinput::display()),
                                        std::string(PENDRIX_SOURCE_DIR) + "/tests/platform/fixtures/twmrc"))
            << "twm is needed";
    }
    static void TearDownTestSuite()
    {
        windowManager.stop();
        SFrameWindowTest::TearDownTestSuite();
    }
    // True once the window manager has put the frame into a frame of its own.
    static bool framed(const char* title)
    {
        Display* display = xinput::display();
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        bool found = false;
        for (unsigned i = 0; i < count && !found; ++i) {
            Window frameRoot = 0, frameParent = 0, *inner = nullptr;
            unsigned innerCount = 0;
            XQueryTree(display, children[i], &frameRoot, &frameParent, &inner, &innerCount);
            for (unsigned j = 0; j < innerCount && !found; ++j) {
                char* name = nullptr;
                if (XFetchName(display, inner[j], &name) && name) {
                    found = std::string(name) == title;
                    XFree(name);
                }
            }
            if (inner)
                XFree(inner);
        }
        if (children)
            XFree(children);
        return found;
    }
    static inline testsupport::WindowManager windowManager;
};

TEST_F(SFrameWindowManagerTest, FrameWithBarsReopensAtItsStoredPlace)
{
    {
        Hauptfenster frame;
        frame.savePosition = 1;
        frame.title = "Gerahmt";
        ASSERT_TRUE(frame.create(nullptr));
        EXPECT_EQ(frame.createToolbar(0), 1);
        EXPECT_EQ(frame.createToolbar(0), 0) << "one tool bar";
        frame.toolbar.addButton("Neu", "", 0, 0x50, 0);
        frame.createStatusBar();
        frame.createScrollBars(1, 1);
        ASSERT_TRUE(xinput::pumpUntil([&] { return framed("Gerahmt"); })) << "the window manager never framed it";
        SRect coolbar = frame.coolbar.getWindowRect(0);
        EXPECT_EQ(coolbar.y, 0);
        EXPECT_EQ(coolbar.width, frame.getClientSize().width);
        EXPECT_EQ(frame.barMargins.y, coolbar.getBottom());
        EXPECT_EQ(frame.vScrollBar.getWindowRect(0).y, coolbar.getBottom()) << "the scroll bar starts below the rebar";
        ASSERT_TRUE(xinput::pumpUntil([&] {
            return applicationBasic.userConfig.getValue("Hauptfenster", "winpos", "") == SString("40,30,500,360");
        })) << applicationBasic.userConfig.getValue("Hauptfenster", "winpos", "").getBuffer();
        frame.close();
    }
    Hauptfenster again;
    again.designedRect.set(300, 300, 200, 100, 0);
    again.savePosition = 1;
    again.title = "Gerahmt";
    ASSERT_TRUE(again.create(nullptr));
    again.createToolbar(0);
    again.createStatusBar();
    again.createScrollBars(1, 1);
    ASSERT_TRUE(xinput::pumpUntil([&] { return framed("Gerahmt"); }));
    xinput::settle();
    SRect placed;
    EXPECT_TRUE(xinput::pumpUntil([&] {
        placed = again.getWindowRect(1);
        return placed.toString(",") == SString("40,30,500,360");
    })) << placed.toString(",").getBuffer();
}

TEST_F(SFrameWindowManagerTest, FrameMovedBySetWindowRectReopensThere)
{
    const SString place("120,90,520,380");
    {
        Hauptfenster frame;
        frame.savePosition = 1;
        frame.title = "Verschoben";
        ASSERT_TRUE(frame.create(nullptr));
        ASSERT_TRUE(xinput::pumpUntil([&] { return framed("Verschoben"); })) << "the window manager never framed it";
        frame.setWindowRect(120, 90, 520, 380, 1);
        EXPECT_TRUE(xinput::pumpUntil([&] {
            return applicationBasic.userConfig.getValue("Hauptfenster", "winpos", "") == place &&
                   frame.getWindowRect(1).toString(",") == place;
        })) << applicationBasic.userConfig.getValue("Hauptfenster", "winpos", "").getBuffer();
        frame.close();
    }
    Hauptfenster again;
    again.savePosition = 1;
    again.title = "Verschoben";
    ASSERT_TRUE(again.create(nullptr));
    ASSERT_TRUE(xinput::pumpUntil([&] { return framed("Verschoben"); }));
    SRect placed;
    EXPECT_TRUE(xinput::pumpUntil([&] {
        placed = again.getWindowRect(1);
        return placed.toString(",") == place;
    })) << placed.toString(",").getBuffer();
}

// Made wider, then narrower again, by the window manager (as a user drags the frame), the frame
// shows its menu bar, tool bar and pane at the new width: the bars' colour reaches the new right
// side, and the pane's edge stands there.
TEST_F(SFrameWindowManagerTest, AFrameResizedFromOutsideShowsItsBarsAndPaneAtTheNewWidth)
{
    Ausgelegt frame;
    frame.title = "Gedehnt";
    ASSERT_TRUE(frame.create(nullptr));
    ASSERT_EQ(frame.createMenubar(), 1);
    frame.menubar.addMenu("Datei")->addItem("Ende", 0, 0);
    ASSERT_EQ(frame.createToolbar(0), 1);
    frame.toolbar.addButton("Neu", "", 0, 0x50, 0);
    frame.layoutBars();
    ASSERT_TRUE(frame.pane.create(&frame));
    frame.pane.setWindowRect(frame.getInnerClientRect(), 1);
    ASSERT_TRUE(xinput::pumpUntil([&] { return framed("Gedehnt") && xinput::shownWhereTold(frame.handle); }));

    // The rows of the two bars in the frame's client area, and what each shows at its right end.
    auto rowOf = [&](SWindow& bar) {
        SRect onScreen = bar.getWindowRect(1);
        return frame.screenToClient(SPoint(onScreen.x, onScreen.y + onScreen.height / 2)).y;
    };
    const int rows[] = {rowOf(frame.menubar), rowOf(frame.toolbar)};
    const SSize before = frame.getClientSize();
    const int paneRow = frame.getInnerClientRect().y + 20;
    auto showsLayoutFor = [&](int width) {
        return xinput::pixel(frame.handle, width - 3, paneRow) == edgeColour &&
               xinput::pixel(frame.handle, width - edgeWidth - 4, paneRow) == paneColour;
    };
    ASSERT_TRUE(xinput::pumpUntil([&] { return showsLayoutFor(before.width); }));
    COLORREF barColours[2];
    for (int i = 0; i < 2; ++i) {
        barColours[i] = xinput::pixel(frame.handle, before.width - 5, rows[i]);
        EXPECT_NE(barColours[i], static_cast<COLORREF>(frame.device.getBackgroundColor())) << "bar " << i;
    }
    xinput::screenshot(frame.handle, "frame-before-resize");

    std::vector<Window> framedWindows = xinput::titledWindows("Gedehnt");
    ASSERT_FALSE(framedWindows.empty());
    for (int width : {before.width + 60, before.width + 20}) {
        XResizeWindow(xinput::display(), framedWindows.back(), static_cast<unsigned>(width),
                      static_cast<unsigned>(before.height));
        XFlush(xinput::display());
        bool shown = xinput::pumpUntil([&] {
            return showsLayoutFor(width) && xinput::pixel(frame.handle, width - 5, rows[0]) == barColours[0] &&
                   xinput::pixel(frame.handle, width - 5, rows[1]) == barColours[1];
        });
        EXPECT_TRUE(shown) << "width " << width;
        EXPECT_EQ(frame.getClientSize().width, width);
        xinput::screenshot(frame.handle, ("frame-resized-" + std::to_string(width)).c_str());
    }
}

}  // namespace
