// Window objects on real GTK windows under Xvfb: creation, painting through the device, private
// messages, observers, keys travelling up, modal runs and the end of the main window.
#include <gtest/gtest.h>
// gtest before Xlib, whose macros clash with its names
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "KIV_UTIL/SError.h"
#include "gui/SApplication.h"
#include "gui/SWindow.h"
#include "platform/MainContext.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"

namespace {

std::vector<MessageBoxRequest> boxes;

class SWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)"; }
    void SetUp() override
    {
        boxes.clear();
        setMessageBoxPresenter([](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
        mainWindowPointer = nullptr;
        application.mainWindow = nullptr;
    }
    void TearDown() override
    {
        setMessageBoxPresenter(nullptr);
        // Leave no WM_QUIT behind for the next test.
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    }
};

// A window that paints a red square and records what reaches its handlers.
class PaintedWindow : public SWindow {
public:
    const char* className() const override { return "PaintedWindow"; }
    void onPaint(SDevice* device) override
    {
        device->fillRectangle(SRect(10, 10, 30, 20, 0), RGB(255, 0, 0));
        ++paints;
    }
    int translateAccelerator(HWND target, UINT, WPARAM wParam, LPARAM) override
    {
        accelerated.push_back({target, static_cast<int>(wParam)});
        return wParam == VK_F5;
    }
    int onKeyDown(int character, int, int virtualKey, int) override
    {
        keys.push_back(virtualKey);
        characters.push_back(character);
        return takesKeys;
    }
    void onObservedMessage(HWND source, int message, int, int, int userValue) override
    {
        observed.push_back({source, message, userValue});
    }
    void onTimer(int) override { ++ticks; }
    void onSize(int, int width, int height) override { sizes.push_back({width, height}); }
    void onInitWindow() override { ++inits; }
    int onClose() override { return mayClose; }
    struct Observation {
        HWND source;
        int message;
        int userValue;
    };
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::pair<HWND, int>> accelerated;
    int inits = 0;
    int paints = 0;
    int ticks = 0;
    int takesKeys = 1;
    int mayClose = 1;
    std::vector<int> keys;
    std::vector<int> characters;
    std::vector<Observation> observed;
};

TEST_F(SWindowTest, DefaultWindowIsCentredAndTitledAndFirstBecomesMain)
{
    {
        // A main window that is gone is no owner for the windows after it.
        PaintedWindow gone;
    }
    EXPECT_EQ(mainWindowPointer, nullptr);
    PaintedWindow first;
    PaintedWindow second;
    EXPECT_EQ(mainWindowPointer, &first);
    ASSERT_TRUE(first.create(nullptr));
    EXPECT_EQ(first.getWindowText(), SString("Tumo - Windows Application mit KIV"));
    char className[32];
    GetClassName(first.handle, className, sizeof className);
    EXPECT_STREQ(className, "KIV_WINDOW");
    SRect rect = first.getWindowRect(1);
    EXPECT_EQ(rect.width, 600);
    EXPECT_EQ(rect.height, 400);
    EXPECT_EQ(rect.x, (GetSystemMetrics(SM_CXFULLSCREEN) - 600) / 2);

    EXPECT_EQ(first.create(nullptr), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "SWindow::create(): Dieses Fenster wurde bereits erzeugt.\r\n'Tumo - Windows Application mit KIV'");
}

// A window whose WM_CREATE answers -1, as a failing onCreate of a subclass would.
class RefusingWindow : public PaintedWindow {
public:
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override
    {
        if (message == WM_CREATE)
            return PaintedWindow::wndProc(window, message, wParam, lParam, 1, -1);
        return PaintedWindow::wndProc(window, message, wParam, lParam, handled, result);
    }
};

TEST_F(SWindowTest, FailedCreationReportsAndLeavesNoHandleBehind)
{
    PaintedWindow keeper;
    ASSERT_TRUE(keeper.create(nullptr));
    keeper.mayClose = 0;

    RefusingWindow refused;
    EXPECT_EQ(refused.create(nullptr), 0);
    EXPECT_EQ(refused.handle, nullptr) << "the failed creation's result is stored";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Fehler beim Erzeugen des Fensters: KIV_WINDOW (Tumo - Windows Application mit KIV)");

    PaintedWindow unborn, orphan;
    orphan.style = WS_CHILD;
    orphan.designedRect.set(0, 0, 50, 50, 0);
    EXPECT_EQ(orphan.create(&unborn), 0) << "a child needs a parent window";
    EXPECT_EQ(boxes.size(), 2u);
    keeper.sendMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(keeper.isWindow()) << "the failed window must not answer the refused close with the default procedure";
}

TEST_F(SWindowTest, ShowBeforeCreationDecidesVisibility)
{
    PaintedWindow window;
    window.show(SW_SHOW);
    EXPECT_TRUE(window.style & WS_VISIBLE);
    window.show(0);
    EXPECT_FALSE(window.style & WS_VISIBLE);
    window.show(SW_SHOW);
    ASSERT_TRUE(window.create(nullptr));
    EXPECT_TRUE(IsWindowVisible(window.handle));
}

TEST_F(SWindowTest, PaintsThroughItsDeviceOnScreen)
{
    PaintedWindow window;
    window.designedRect.set(0, 0, 120, 80, 0);
    window.style = WS_POPUP | WS_VISIBLE;
    ASSERT_TRUE(window.create(nullptr));
    ASSERT_EQ(platform::pumpMessagesUntil([&] { return window.paints > 0; }, 5000), 1);
    // Read the screen back from the X server, once the frame has reached it.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    auto pixel = [&](int x, int y) {
        POINT point{x, y};
        ClientToScreen(window.handle, &point);
        XImage* image = XGetImage(display, DefaultRootWindow(display), point.x, point.y, 1, 1, AllPlanes, ZPixmap);
        unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    };
    EXPECT_EQ(platform::pumpMessagesUntil([&] { return pixel(20, 20) == RGB(255, 0, 0); }, 5000), 1);
    EXPECT_EQ(pixel(5, 5), RGB(140, 141, 160)) << "the background is erased in the erase colour";
    XCloseDisplay(display);
}

TEST_F(SWindowTest, ResizeReachesOnSizeAndInitRunsOnce)
{
    PaintedWindow window;
    ASSERT_TRUE(window.create(nullptr));
    window.setWindowRect(10, 10, 320, 240, 1);
    window.setWindowRect(10, 10, 200, 100, 1);
    ASSERT_GE(window.sizes.size(), 2u);
    EXPECT_EQ(window.sizes.back(), std::make_pair(200, 100));
    EXPECT_EQ(window.getClientSize(), SSize(200, 100));
    EXPECT_EQ(window.inits, 1);
}

TEST_F(SWindowTest, MouseMovesGoOnToEveryChild)
{
    PaintedWindow parent;
    ASSERT_TRUE(parent.create(nullptr));
    PaintedWindow first, second;
    for (PaintedWindow* child : {&first, &second}) {
        child->style = WS_CHILD;
        ASSERT_TRUE(child->create(&parent));
    }
    std::vector<HWND> reached;
    application.addMessageObserver(parent.handle, first.handle, KIVM_CHILD_MOUSEMOVE, 1);
    application.addMessageObserver(parent.handle, second.handle, KIVM_CHILD_MOUSEMOVE, 2);
    parent.sendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    ASSERT_EQ(parent.observed.size(), 2u);
    EXPECT_EQ(parent.observed[0].source, second.handle) << "sent from the last child to the first";
    EXPECT_EQ(parent.observed[1].source, first.handle);
    application.removeMessageObservers(parent.handle, 0);
}

// Records the notification path in either role: as the sending control and as its parent.
class NotifiedWindow : public PaintedWindow {
public:
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override
    {
        if (window == handle && message == KIVM_NOTIFY) {
            reflected.push_back(*reinterpret_cast<NMHDR*>(lParam));
            return PaintedWindow::wndProc(window, message, wParam, lParam, 1, answer);
        }
        return PaintedWindow::wndProc(window, message, wParam, lParam, handled, result);
    }
    void onCommand(int id, HWND control, int notifyCode) override { commands.push_back({id, control, notifyCode}); }
    int onNotify(int, HWND, int code, NMHDR*) override
    {
        notified.push_back(code);
        return 0;
    }
    struct Command {
        int id;
        HWND control;
        int notifyCode;
    };
    LRESULT answer = 0;
    std::vector<NMHDR> reflected;
    std::vector<Command> commands;
    std::vector<int> notified;
};

TEST_F(SWindowTest, CommandsAndNotificationsGoBackToTheSendingControl)
{
    NotifiedWindow parent, control;
    ASSERT_TRUE(parent.create(nullptr));
    control.style = WS_CHILD;
    control.designedRect.set(0, 0, 20, 20, 0);
    ASSERT_TRUE(control.create(&parent));
    auto from = reinterpret_cast<LPARAM>(control.handle);

    parent.sendMessage(WM_COMMAND, MAKEWPARAM(3005, 7), from);
    ASSERT_EQ(control.reflected.size(), 1u);
    EXPECT_EQ(control.reflected[0].hwndFrom, control.handle);
    EXPECT_EQ(control.reflected[0].idFrom, 3005u);
    EXPECT_EQ(control.reflected[0].code, 0u);
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0].id, 3005);
    EXPECT_EQ(parent.commands[0].control, control.handle);
    EXPECT_EQ(parent.commands[0].notifyCode, 7);

    parent.sendMessage(WM_COMMAND, 42, 0);
    EXPECT_EQ(parent.commands.back().id, 42) << "a menu command has no control";
    EXPECT_EQ(parent.commands.back().control, nullptr);

    NMHDR header{control.handle, 3005, static_cast<UINT>(-2)};
    auto notification = reinterpret_cast<LPARAM>(&header);
    control.answer = 1;
    EXPECT_EQ(parent.sendMessage(WM_NOTIFY, 3005, notification), 1);
    EXPECT_TRUE(parent.notified.empty()) << "the control handled its own notification";
    control.answer = 0;
    parent.sendMessage(WM_NOTIFY, 3005, notification);
    EXPECT_EQ(parent.notified, std::vector<int>{-2});
    EXPECT_EQ(control.reflected.size(), 3u);

    parent.controlFlag = 1;
    parent.sendMessage(WM_COMMAND, MAKEWPARAM(3005, 7), from);
    parent.sendMessage(WM_NOTIFY, 3005, notification);
    EXPECT_EQ(control.reflected.size(), 3u) << "a control reflects nothing to its children";
}

TEST_F(SWindowTest, MainLoopOffersKeysToAcceleratorWindowsFirst)
{
    PaintedWindow frame;
    ASSERT_TRUE(frame.create(nullptr));
    PaintedWindow child;
    child.style = WS_CHILD;
    ASSERT_TRUE(child.create(&frame));
    application.addAcceleratorWindow(frame.handle);
    PostMessage(child.handle, WM_KEYDOWN, VK_F5, 0);
    PostMessage(child.handle, WM_KEYDOWN, 'A', 0);
    PostQuitMessage(0);
    application.run();
    ASSERT_EQ(frame.accelerated.size(), 2u);
    EXPECT_EQ(frame.accelerated[0].first, child.handle) << "asked for a key of its descendant";
    EXPECT_EQ(child.keys, std::vector<int>{'A'}) << "F5 was consumed, A dispatched";
}

TEST_F(SWindowTest, ObserversHearMessagesOfOtherWindows)
{
    PaintedWindow source, listener;
    ASSERT_TRUE(source.create(nullptr));
    ASSERT_TRUE(listener.create(nullptr));
    application.addMessageObserver(listener.handle, source.handle, WM_USER + 5, 42);
    application.addMessageObserver(listener.handle, source.handle, WM_USER + 5, 43);
    source.sendMessage(WM_USER + 5, 0, 0);
    source.sendMessage(WM_USER + 6, 0, 0);
    ASSERT_EQ(listener.observed.size(), 2u);
    EXPECT_EQ(listener.observed[0].userValue, 42);
    EXPECT_EQ(listener.observed[1].userValue, 43);
    EXPECT_EQ(listener.observed[0].source, source.handle);

    application.removeMessageObservers(listener.handle, 0);
    source.sendMessage(WM_USER + 5, 0, 0);
    EXPECT_EQ(listener.observed.size(), 2u);
}

TEST_F(SWindowTest, UnhandledKeysTravelUpToTheParent)
{
    PaintedWindow parent, child;
    ASSERT_TRUE(parent.create(nullptr));
    child.style = WS_CHILD | WS_VISIBLE;
    child.designedRect.set(0, 0, 50, 50, 0);
    child.takesKeys = 0;
    ASSERT_TRUE(child.create(&parent));
    LRESULT result = child.sendMessage(WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(child.keys, std::vector<int>{'A'});
    EXPECT_EQ(parent.keys, std::vector<int>{'A'});
    EXPECT_EQ(child.characters[0], 'a');
    EXPECT_EQ(result, 0) << "the parent took the key";
}

TEST_F(SWindowTest, KeyDownCarriesTheCharacterTheKeyTypes)
{
    PaintedWindow window;
    ASSERT_TRUE(window.create(nullptr));
    struct Case {
        int virtualKey;
        bool shift, control;
        int character;
    } cases[] = {
        {'A', false, false, 'a'},  {'A', true, false, 'A'},        {'A', false, true, 1},
        {'C', true, true, 3},      {'7', false, false, '7'},       {VK_NUMPAD0 + 7, false, false, '7'},
        {VK_ADD, false, false, '+'}, {VK_ADD, false, true, 0},     {VK_RETURN, false, false, '\r'},
        {VK_F5, false, false, 0},
    };
    // Taking a message that carries no input state makes keys read as set here, not as an earlier
    // test's last input left them.
    PostMessage(window.handle, WM_NULL, 0, 0);
    MSG taken{};
    while (PeekMessage(&taken, nullptr, 0, 0, PM_REMOVE) && !(taken.hwnd == window.handle && taken.message == WM_NULL))
        DispatchMessage(&taken);
    for (const Case& c : cases) {
        platform::setKeyState(VK_SHIFT, c.shift);
        platform::setKeyState(VK_CONTROL, c.control);
        window.sendMessage(WM_KEYDOWN, c.virtualKey, 0);
        EXPECT_EQ(window.characters.back(), c.character) << "key " << c.virtualKey << " shift " << c.shift
                                                         << " ctrl " << c.control;
    }
    platform::setKeyState(VK_SHIFT, false);
    platform::setKeyState(VK_CONTROL, false);
}

TEST_F(SWindowTest, ApplicationTickReachesEveryRegisteredWindow)
{
    PaintedWindow a, b;
    ASSERT_TRUE(a.create(nullptr));
    ASSERT_TRUE(b.create(nullptr));
    application.dispatch(nullptr, WM_TIMER, 77, 1000);
    EXPECT_EQ(a.ticks, 1);
    EXPECT_EQ(b.ticks, 1);
    int first = application.getNextId();
    EXPECT_EQ(application.getNextId(), first + 1);
}

// A dialog-like window that ends its modal run when it receives WM_USER.
class ModalWindow : public PaintedWindow {
public:
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override
    {
        if (window == handle && message == WM_USER) {
            exitCode = static_cast<int>(wParam);
            parentWasEnabled = IsWindowEnabled(getParent()->handle);
            modalState &= ~MODAL_RUNNING;
        }
        return PaintedWindow::wndProc(window, message, wParam, lParam, handled, result);
    }
    int parentWasEnabled = -1;
};

TEST_F(SWindowTest, ModalRunDisablesTheParentUntilItEnds)
{
    PaintedWindow owner;
    ASSERT_TRUE(owner.create(nullptr));
    ModalWindow dialog;
    ASSERT_TRUE(dialog.create(&owner));
    PostMessage(dialog.handle, WM_USER, 17, 0);
    EXPECT_EQ(dialog.showModal(0), 17);
    EXPECT_EQ(dialog.parentWasEnabled, 0);
    EXPECT_TRUE(IsWindowEnabled(owner.handle));
    EXPECT_FALSE(IsWindow(dialog.handle)) << "the run ends with close";
}

TEST_F(SWindowTest, QuitDuringAModalRunStillEndsTheProgram)
{
    PaintedWindow owner;
    ASSERT_TRUE(owner.create(nullptr));
    ModalWindow dialog;
    ASSERT_TRUE(dialog.create(&owner));
    PostQuitMessage(5);
    dialog.showModal(0);
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(SWindowTest, DestroyingTheMainWindowShowsTheLogAndQuits)
{
    {
        PaintedWindow main;
        ASSERT_TRUE(main.create(nullptr));
        application.mainWindow = &main;
        error.log("ein Missbrauch", 0);
        DestroyWindow(main.handle);
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().text.find("ein Missbrauch"), std::string::npos);
        MSG msg;
        EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
        EXPECT_EQ(msg.wParam, 0u);
    }
    // A window destroyed after the main window object is gone finds no main window.
    EXPECT_EQ(application.mainWindow, nullptr);
    PaintedWindow later;
    ASSERT_TRUE(later.create(nullptr));
    DestroyWindow(later.handle);
}

TEST_F(SWindowTest, StartWithoutMainWindowShowsTheMessageAndRefuses)
{
    // The test program carries no resource archive: its complaint may come first.
    EXPECT_EQ(application.init(nullptr, nullptr), 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "FEHLER");
    EXPECT_EQ(boxes.back().text.rfind("Die Anwendnung konnte nicht gestartet", 0), 0u);
}

}  // namespace
