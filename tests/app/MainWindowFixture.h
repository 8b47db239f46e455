// The main window in a real top-level window, with its resources, a fresh user configuration and
// the message boxes answered by the test; shared by the main window's suites.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppDesktop.h"
#include "IdeTest.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "app/MainWnd.h"
#include "gui/SApplication.h"
#include "gui/SApplicationBasic.h"
#include "platform/Gdi.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"
#include "support/MainLoop.h"
#include "support/PageScript.h"
// Last: Xlib's macros clash with the names above, and Xlib calls its display type Display, the
// name of the test page's data views' base class.
#define Display XlibDisplay
#include "support/DialogKeys.h"
#undef Display

namespace mainwndtest {

using appdesktop::browserLog;
using appdesktop::readAll;
using appdesktop::writeAll;

inline std::string str(const SString& s)
{
    return std::string(s.getBuffer(), static_cast<size_t>(s.getLength()));
}

inline std::string runScript(SIEControl& page, const std::string& code)
{
    return pagescript::run(page, code);
}

// Where the program keeps its user configuration.
inline std::string userConfigPath()
{
    SString title = SFileSystem::getFileTitle(applicationBasic.programPath);
    return appdesktop::desktop.path + "/config/" + str(title) + "/" + str(title) + ".cfg";
}

// The user configuration, emptied on disk and read again.
inline void freshUserConfig()
{
    applicationBasic.openUserConfigFile();
    SFileIni& config = applicationBasic.userConfig;
    config.save();
    writeAll(userConfigPath(), "");
    config.open(userConfigPath().c_str(), 1, 0);
}

class MainWindowFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        const std::string& program = useSourceResources();
        globalResources.resourceIni.setValue("Build", "Count", "77");
        globalResources.resourceIni.setValue("Deployment", "updateKey", "0x5A");
        // The template files are found beside the program.
        writeAll(program + "/KIV-Resourcen/templates-pnx.tml", readAll(sourceTree() + "/resources/templates-pnx.tml"));
    }

    void SetUp() override
    {
        keptProgramDirectory = applicationBasic.programDirectory;
        applicationBasic.programDirectory = useSourceResources().c_str();
        setMessageBoxPresenter([this](const MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return answer;
        });
        applicationBasic.arguments.removeAll();
        applicationBasic.arguments.add("pendrix");
        freshUserConfig();
        writeAll(browserLog, "");
        xinput::moveTo(0, 0);
    }

    void TearDown() override
    {
        answer = IDNO;
        window.reset();
        applicationBasic.programDirectory = keptProgramDirectory;
        setMessageBoxPresenter(nullptr);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    }

    // Creates the main window and waits until the welcome page is filled and the assistant made.
    void open()
    {
        window = std::make_unique<MainWnd>();
        ASSERT_TRUE(window->create(nullptr));
        window->show(SW_SHOWNORMAL);
        ASSERT_TRUE(xinput::pumpUntil([&] { return window->assistant.getFinishedLoads() > 0; }, 20000));
        xinput::focusFollowsPointer();
    }

    MainWnd& w() { return *window; }

    // The program's main loop, keys offered to the accelerator step first, until done() holds.
    bool loop(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        XSync(xinput::display(), False);
        return testsupport::runMainLoopUntil(
            done,
            [this](const MSG& msg) {
                keysUp += msg.message == WM_KEYUP;
                return msg.message == WM_KEYDOWN &&
                       application.translateAccelerator(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            },
            timeoutMs);
    }

    // One stroke with modifiers held, left in the queue for loop(): a pump of its own would hand
    // the keys on without the accelerator step.
    void type(KeySym sym, const std::vector<KeySym>& modifiers = {})
    {
        for (KeySym modifier : modifiers)
            xinput::key(modifier, true);
        xinput::key(sym, true);
        xinput::key(sym, false);
        for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
            xinput::key(*it, false);
    }

    // Keys go to the top-level window under the pointer: it rests on the window's strip.
    void pointAtWindow()
    {
        SRect strip = w().iconStrip.getWindowRect(1);
        xinput::moveTo(strip.x + strip.width - 5, strip.y + 5);
    }

    // Clicks a tool button as a user would.
    void clickButton(int id)
    {
        SRect rect = w().toolbar.getButtonRect(id);
        SPoint at = w().toolbar.clientToScreen(SPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
        clickAt(at);
    }

    void clickAt(SPoint at)
    {
        ASSERT_GE(at.x, 0) << "no such element";
        xinput::moveTo(at.x, at.y);
        xinput::button(1, true);
        xinput::button(1, false);
    }

    // Clicks the first element of the page that the selector finds.
    void clickLink(SIEControl& page, const std::string& selector)
    {
        SPoint at = pagescript::centreOf(page, selector);
        ASSERT_GE(at.x, 0) << selector;
        clickAt(at);
    }

    // The configuration as the next start finds it on disk.
    void readConfigAgain() { applicationBasic.userConfig.open(userConfigPath().c_str(), 1, 0); }

    // A loaded page's address.
    std::string pageUrl(SIEControl& page) { return runScript(page, "document.URL"); }

    void waitForLoad(SIEControl& page, int before)
    {
        ASSERT_TRUE(xinput::pumpUntil([&] { return page.getFinishedLoads() > before; }, 20000));
    }

    // The tool buttons' states as on ('o'), off ('-') or checked ('x'), 8001 to 8010 without 8007.
    std::string buttonStates()
    {
        std::string states;
        for (int id = ID_BUTTON_NEW; id <= ID_BUTTON_SETTINGS; ++id) {
            if (id == ID_BUTTON_TEST + 1)
                continue;
            int state = w().toolbar.getButtonState(id);
            states += (state & TBSTATE_CHECKED) ? 'x' : (state & TBSTATE_ENABLED) ? 'o' : '-';
        }
        return states;
    }

    bool visible(SWindow& pane) { return pane.isCreated() && IsWindowVisible(pane.handle); }

    std::unique_ptr<MainWnd> window;
    SString keptProgramDirectory;
    std::vector<std::string> boxes;
    int answer = IDNO;
    TempFolder folder;
    // The keys that loop() has seen come up.
    int keysUp = 0;
};

}  // namespace mainwndtest
