// The programmer search on the settings page, clicked with the pointer: the report in the page's
// frame, its status to the page's script, the links that take a port and a processor over, and a
// search ended from its page or by closing the program.
#include <sys/ioctl.h>

#include <string>

#include "MainWndFixture.h"
#include "TELBO_BRENNIX_PKG/UsbRig.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "gui/SApplication.h"
#include "support/PtyPeer.h"
// Xlib last: its macros clash with the names above
#include "platform/Gdi.h"
// Xlib calls its display type Display, the name of the test page's data views' base class.
#define Display XlibDisplay
#include "support/DialogKeys.h"
#include "support/XInput.h"
#include "support/XWindows.h"
#undef Display

namespace {

class SettingsSearchTest : public MainWndFixture {
protected:
    void SetUp() override
    {
        MainWndFixture::SetUp();
        // The application's tick, which brings the search's report into the page.
        tick = SetTimer(nullptr, 0, 10, SApplication::timerProc);
        int loads = page().getFinishedLoads();
        mainWnd.toolbar.checkButton(ID_BUTTON_SETTINGS, 1);
        ASSERT_TRUE(page().waitForLoads(loads + 1, 30000));
        ASSERT_TRUE(xinput::pumpUntil([&] { return !run("$('mcu').value").empty(); }, 20000)) << "filled";
        ASSERT_TRUE(xinput::pumpUntil([] { return avrMcuXml.isLoaded() != 0; }, 20000));
    }
    void TearDown() override
    {
        KillTimer(nullptr, tick);
        MainWndFixture::TearDown();
    }

    Options& page() { return mainWnd.settingsPage; }
    std::string run(const std::string& code) { return pagescript::run(page(), code); }
    std::string report() { return plain(run("$('output').innerText")); }

    void click(const std::string& selector)
    {
        SPoint at = pagescript::centreOf(page(), selector);
        ASSERT_GE(at.x, 0) << selector;
        xinput::moveTo(at.x, at.y);
        xinput::button(1, true);
        xinput::button(1, false);
    }

    // The search link clicked; true once the page's script was told the search's end.
    bool searched(const char* kind)
    {
        click(std::string("#inhalt a[href*=") + kind + "]");
        return xinput::pumpUntil(
            [&] {
                std::string status = run("$('suchstatus').innerText");
                return !status.empty() && status != "Suche läuft ...";
            },
            30000);
    }

    // The status comes at once, the report with the next ticks.
    bool reported(const std::string& text)
    {
        return xinput::pumpUntil([&] { return report().find(text) != std::string::npos; }, 5000);
    }

    std::string status() { return run("$('suchstatus').innerText"); }

    // Once the screen shows what the page's script changed: two animation frames of the page,
    // then what the server has.
    void painted()
    {
        run("window.drawn = false; requestAnimationFrame(() => requestAnimationFrame(() => { window.drawn = true; }))");
        xinput::pumpUntil([&] { return run("String(window.drawn)") == "true"; }, 5000);
        xinput::settle();
    }

    // The search through avrdude at the stored STK500's port, where nothing answers: its search
    // link clicked. The search runs inside the click; steps act while it runs.
    void searchAtSilentPort(const PtyPeer& silent)
    {
        setSetting("board", "stk500v2");
        setSetting("portStk500", silent.slavePath);
        setSetting("mcu", "ATmega328P");
        xinput::focusFollowsPointer();
        click("#inhalt a[href*=libusb]");
    }
    // avrdude talks at the silent port, and the page offers to end the search.
    bool talking(const PtyPeer& silent)
    {
        int waiting = 0;
        return ioctl(silent.master, FIONREAD, &waiting) == 0 && waiting > 0 && status() == "Suche läuft ..." &&
               run("String($('suchabbruch').offsetWidth > 0)") == "true";
    }

    UINT_PTR tick = 0;
};

TEST_F(SettingsSearchTest, TheReportShowsInTheFrameOnlyAndItsValuesAsTheyAre)
{
    page().appendOutput("verborgen");
    run("$('outputFrame').style.display = 'block'");
    page().appendOutput("  Pfad 'C:\\avr\\bin'  <b>x &amp; y</b>\ta");
    EXPECT_EQ(report(), "Pfad 'C:\\avr\\bin' x & y    a");
}

TEST_F(SettingsSearchTest, TheSearchFindsTheProgrammerAndItsLinksTakePortAndProcessorOver)
{
    rig::SimBoard mini(programmer("mini", "avr910"));
    ASSERT_TRUE(mini.start()) << mini.error();
    UsbBridges bridges;
    const std::string port = bridges.add("kelvoUsbMini", mini);
    page().setValue("board", "kelvoUsbMini");
    page().setValue("portKVUL", "ttyUSB9");
    page().setValue("mcu", "ATmega8");
    xinput::focusFollowsPointer();

    // Nothing at the field's port: the search offers the programmer's port.
    ASSERT_TRUE(searched("kelvoUsbMini")) << report();
    EXPECT_TRUE(reported("Möglicher Port")) << report();
    click("#output a[href^='kiv:cmd:setPort:']");
    ASSERT_TRUE(xinput::pumpUntil([&] { return run("$('portKVUL').value") == port; }, 10000)) << report();
    EXPECT_EQ(run("$('outputFrame').style.display"), "none");

    // At that port it finds the programmer and the target's processor.
    ASSERT_TRUE(searched("kelvoUsbMini")) << report();
    EXPECT_EQ(run("$('suchstatus').innerText"), "Suche beendet.");
    EXPECT_TRUE(reported("Firmware-Version: 2.05")) << report();
    EXPECT_TRUE(reported("Controller: ATmega328P")) << report();
    xinput::settle();
    xinput::screenshot(mainWnd.handle, "settings-search");
    click("#output a[href='kiv:cmd:setMcu:ATmega328P']");
    ASSERT_TRUE(xinput::pumpUntil([&] { return run("$('mcu').value") == "ATmega328P"; }, 10000)) << report();
    EXPECT_EQ(run("$('outputFrame').style.display"), "none");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

TEST_F(SettingsSearchTest, ASearchIsEndedFromItsPage)
{
    PtyPeer silent;
    DialogKeys user;
    user.then([&] { return talking(silent); });
    user.then([&] {
        painted();
        xinput::screenshot(mainWnd.handle, "settings-search-running");
        click("#suchabbruch");
        return true;
    });
    searchAtSilentPort(silent);
    ASSERT_TRUE(xinput::pumpUntil([&] { return user.done() && mainWnd.worker.isBusy() == 0; }, 30000))
        << status() << report();
    // The report says it once; no status line says the search found nothing.
    EXPECT_TRUE(reported("Suche abgebrochen.")) << report();
    EXPECT_EQ(status(), "");
    // Ended by the click, not at the probe's time limit, and no scan followed.
    EXPECT_EQ(report().find("nicht geendet"), std::string::npos) << report();
    EXPECT_EQ(report().find("Board nicht gefunden."), std::string::npos) << report();
    EXPECT_EQ(run("$('suchabbruch').offsetWidth"), "0");
    painted();
    xinput::screenshot(mainWnd.handle, "settings-search-cancelled");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

TEST_F(SettingsSearchTest, ClosingTheProgramEndsARunningSearch)
{
    // The close would store the settings of this search for the tests that follow.
    SEvent noSave;
    noSave.eventClass = BrennixConfig::eventClass;
    noSave.code = BrennixConfig::eventNoSave;
    mainWnd.worker.sendEvent(&noSave);
    PtyPeer silent;
    DialogKeys user;
    user.then([&] { return talking(silent); });
    user.then([&] {
        const std::vector<Window> shown = xinput::titledWindows(str(mainWnd.getWindowText()));
        if (shown.size() == 1)
            xwindows::closeWindow(xinput::display(), shown[0]);
        return shown.size() == 1;
    });
    searchAtSilentPort(silent);
    EXPECT_TRUE(xinput::pumpUntil([&] { return !IsWindow(mainWnd.handle); }, 30000)) << "the window stayed";
    EXPECT_TRUE(user.done());
    EXPECT_EQ(mainWnd.worker.isBusy(), 0);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    // The program would end now; the suite goes on.
    bool quit = false;
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        quit = quit || message.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

TEST_F(SettingsSearchTest, APortOfTheReportReachesTheFieldAsItIs)
{
    // Besides the programmer's bridge a line that opens but does not answer, named by its path.
    rig::SimBoard mini(programmer("mini", "avr910"));
    ASSERT_TRUE(mini.start()) << mini.error();
    UsbBridges bridges;
    bridges.add("kelvoUsbMini", mini);
    PtyPeer line;
    setenv("PENDRIX_EXTRA_PORTS", line.slavePath.c_str(), 1);
    page().setValue("board", "kelvoControl");
    page().setValue("portBoot", "ttyUSB9");
    xinput::focusFollowsPointer();
    const bool found = searched("kelvoControl");
    unsetenv("PENDRIX_EXTRA_PORTS");
    ASSERT_TRUE(found) << report();
    const std::string link =
        "#output a[href='kiv:cmd:setPort:" + std::string(SString(line.slavePath.c_str()).encodedUrl()) + "']";
    ASSERT_TRUE(xinput::pumpUntil([&] { return pagescript::centreOf(page(), link).x >= 0; }, 5000)) << report();
    click(link);
    ASSERT_TRUE(xinput::pumpUntil([&] { return run("$('portBoot').value") == line.slavePath; }, 10000))
        << run("$('portBoot').value") << report();
    painted();
    xinput::screenshot(mainWnd.handle, "settings-search-port");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

}  // namespace
