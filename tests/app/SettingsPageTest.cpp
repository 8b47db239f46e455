// The settings page under Xvfb: opened with its tool button, filled from the programming settings
// with every processor and programmer, saved and cancelled with its links, shown again after a new
// start; values holding quotes and "<" stay text on the way into the page and back.
#include "MainWindowFixture.h"

namespace {

using namespace mainwndtest;

class SettingsPageTest : public MainWindowFixture {
protected:
    std::string page(const std::string& code) { return runScript(w().settingsPage, code); }
    std::string setting(const char* key) { return str(w().settingsPage.getSetting(key)); }
    std::string checkedBoard() { return page("document.querySelector('input[name=board]:checked').value"); }

    // The page opened with the tool button (from the editor: the welcome page has it off), filled
    // to its last list.
    void openPage()
    {
        w().welcomePage.shown = 0;
        w().layoutPanes();
        SMapStringToString programmers;
        w().worker.options.getProgrammers(programmers);
        int loads = w().settingsPage.getFinishedLoads();
        clickButton(ID_BUTTON_SETTINGS);
        waitForLoad(w().settingsPage, loads);
        ASSERT_TRUE(loop([&] { return page("$('progSonst').options.length") == std::to_string(programmers.getCount()); },
                         20000));
        EXPECT_EQ(w().getMode(), MainWnd::Mode::settings);
    }

    void click(const char* link)
    {
        clickLink(w().settingsPage, std::string("a[href='") + link + "']");
        ASSERT_TRUE(loop([&] { return w().settingsPage.shown == 0; }));
        EXPECT_EQ(w().getMode(), MainWnd::Mode::editor);
    }
};

TEST_F(SettingsPageTest, ThePageShowsTheSettingsSavesThemAndShowsThemAgainAfterANewStart)
{
    open();
    SMapStringToString mcus, programmers;
    w().worker.options.getMcus(mcus);
    w().worker.options.getProgrammers(programmers);
    ASSERT_GT(mcus.getCount(), 2);
    ASSERT_GT(programmers.getCount(), 1);
    std::string stored = str(mcus.getKeyAt(1)), chosen = str(mcus.getKeyAt(mcus.getCount() - 1));
    std::string programmer = str(programmers.getKeyAt(programmers.getCount() - 1));
    Options& settings = w().settingsPage;
    settings.setSetting("mcu", stored.c_str());
    settings.setSetting("priorityMcu", chosen.c_str());
    settings.setSetting("board", "jtag2isp");
    settings.setSetting("portJtagice", "usb:4711");
    settings.setSetting("portSonst", "/dev/pts/\"9'<b>");
    ASSERT_EQ(setting("mcu"), chosen) << "a build's priority value";

    openPage();
    EXPECT_EQ(setting("mcu"), stored) << "the page clears the priority values";
    EXPECT_EQ(page("$('mcu').options.length"), std::to_string(mcus.getCount()));
    EXPECT_EQ(page("$('mcu').value"), stored);
    EXPECT_EQ(checkedBoard(), "jtag2isp");
    EXPECT_EQ(page("$('portJtagice').value"), "usb:4711");
    EXPECT_EQ(page("$('portSonst').value"), "/dev/pts/\"9'<b>");
    EXPECT_EQ(page("$('historyMaxEntries').value"), "10");
    xinput::settle();
    xinput::screenshot(w().handle, "settings-page");

    // Another programmer, processor and ports, a tool folder with quotes and markup.
    page("document.querySelector('input[name=board][value=sonst]').checked = true;"
         "$('progSonst').value = " + pagescript::quote(programmer) + "; $('mcu').value = " + pagescript::quote(chosen) + ";"
         "$('portJtagice').value = 'usb:0815'; $('winavrPath').value = " + pagescript::quote("/opt/a\"b<c>&d'e\\") + "; 1");
    click("kiv:cmd:save");
    EXPECT_EQ(setting("board"), programmer) << "\"sonst\" stores the avrdude programmer";
    EXPECT_EQ(setting("progSonst"), programmer);
    EXPECT_EQ(setting("mcu"), chosen);
    EXPECT_EQ(setting("portJtagice"), "usb:0815");
    EXPECT_EQ(setting("winavrPath"), "/opt/a\"b<c>&d'e\\");

    // A cancelled page keeps nothing.
    openPage();
    page("$('portJtagice').value = 'verworfen'; 1");
    click("kiv:cmd:cancel");
    EXPECT_EQ(setting("portJtagice"), "usb:0815");

    w().onButtonExit();
    ASSERT_TRUE(loop([&] { return !IsWindow(w().handle); }));
    window.reset();
    readConfigAgain();
    open();
    openPage();
    EXPECT_EQ(checkedBoard(), "sonst") << "no choice of the page shows the programmer";
    EXPECT_EQ(page("$('progSonst').value"), programmer);
    EXPECT_EQ(page("$('mcu').value"), chosen);
    EXPECT_EQ(page("$('portJtagice').value"), "usb:0815");
    EXPECT_EQ(page("$('portSonst').value"), "/dev/pts/\"9'<b>");
    EXPECT_EQ(page("$('winavrPath').value"), "/opt/a\"b<c>&d'e\\");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

// A processor the search found goes into the list as a script value: its quotes end no string.
TEST_F(SettingsPageTest, AProcessorLinkShowsTheProcessorWhateverItsName)
{
    open();
    openPage();
    const std::string odd = "AT'mega\"<8>";
    page("var option = document.createElement('option'); option.value = option.text = " + pagescript::quote(odd) +
         "; $('mcu').add(option); $('outputFrame').style.display = 'block'; 1");
    page("location.href = 'kiv:cmd:setMcu:' + " + pagescript::quote(odd) + "; 1");
    EXPECT_TRUE(loop([&] { return page("$('mcu').value") == odd; }, 5000)) << page("$('mcu').value");
    EXPECT_EQ(page("$('outputFrame').style.display"), "none");
}

}  // namespace
