// The settings page under Xvfb: opened with its tool button, filled from the programming settings
// with every processor and programmer, saved and cancelled with its links, shown again after a new
// start; values holding quotes and "<" stay text on the way into the page and back; its fields and
// lists stay inside their boxes and the lists show their entries on the screen.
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

    // The elements of the page that run past the inside of their box, and the page itself when
    // it is wider than its view.
    std::string outside()
    {
        return page("(function() {"
                    "  var out = [], root = document.documentElement;"
                    "  if (root.scrollWidth > root.clientWidth) out.push('page ' + root.scrollWidth);"
                    "  document.querySelectorAll('fieldset').forEach(function(box) {"
                    "    var left = box.getBoundingClientRect().left + box.clientLeft, right = left + box.clientWidth;"
                    "    box.querySelectorAll('input, select, a, label, td').forEach(function(e) {"
                    "      var r = e.getBoundingClientRect();"
                    "      if (r.width && (r.left < left || r.right > right)) out.push(e.id || e.textContent.trim());"
                    "    });"
                    "  });"
                    "  return out.join(', ');"
                    "})()");
    }

    // How many dark points the screen shows along the middle of the list, left of its arrow. The
    // page is not scrolled for it: the screen would still show the old place for a moment.
    int inkOf(const char* list)
    {
        std::string id = std::string("'") + list + "'";
        int width = std::stoi(page("Math.round($(" + id + ").getBoundingClientRect().width)"));
        SPoint centre = pagescript::centreOf(w().settingsPage, std::string("#") + list);
        POINT origin = xinput::onScreen(w().handle, 0, 0);
        int ink = 0;
        for (int x = centre.x - width / 2 + 6; x < centre.x + width / 2 - 30; ++x) {
            COLORREF colour = xinput::pixel(w().handle, x - origin.x, centre.y - origin.y);
            ink += GetRValue(colour) < 110 && GetGValue(colour) < 110 && GetBValue(colour) < 110;
        }
        return ink;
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
    // The screen shows the filled page a moment after its fields are filled.
    EXPECT_TRUE(loop([&] { return inkOf("progSonst") > 15; }));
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

// At the window's size and at a larger one every field and list stays inside its box, and the
// lists show their entries' texts.
TEST_F(SettingsPageTest, FieldsAndListsKeepInsideTheirBoxesAndTheListsShowTheirEntries)
{
    open();
    openPage();
    SRect frame = w().getWindowRect(1);
    for (SSize size : {SSize(frame.width, frame.height), SSize(1200, 860)}) {
        std::string name = "settings-page-" + std::to_string(size.width) + "x" + std::to_string(size.height);
        // At the screen's corner, so that the whole window is on the screen.
        w().setWindowRect(0, 0, size.width, size.height, 1);
        ASSERT_TRUE(loop([&] {
            return w().getClientRect().width == size.width &&
                   page("innerWidth") == std::to_string(w().settingsPage.getClientRect().width);
        })) << name;
        EXPECT_EQ(outside(), "") << name;
        for (const char* list : {"progSonst", "mcu"}) {
            std::string id = std::string("$('") + list + "')";
            EXPECT_EQ(page("[..." + id + ".options].filter(o => !o.text.trim()).length"), "0") << list;
            ASSERT_EQ(page("String(" + id + ".getBoundingClientRect().bottom <= innerHeight)"), "true")
                << name << ": " << list;
            EXPECT_TRUE(loop([&] { return inkOf(list) > 15; })) << name << ": " << list << " shows no text";
        }
        xinput::screenshot(w().handle, name.c_str());
        page("scrollTo(0, document.body.scrollHeight); 1");
        xinput::settle();
        xinput::screenshot(w().handle, (name + "-bottom").c_str());
    }
}

}  // namespace
