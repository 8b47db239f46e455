// The main window's smaller parts: the output text shown in the pane, the update check's address,
// the logo strip and the database loader.
#include "TELBO_UTILS/AvrMcuXml.h"
#include "MainWindowFixture.h"

namespace {

using namespace mainwndtest;

TEST(MainWndOutputText, TextBecomesHtmlAsThePaneShowsIt)
{
    struct Case {
        const char* text;
        const char* html;
    };
    for (Case c :
         {Case{"a  b\tc", "a&nbsp;b&nbsp;&nbsp;&nbsp;&nbsp;c"}, Case{"  \r\n\tx", "<br>&nbsp;&nbsp;&nbsp;&nbsp;x"},
          Case{" \r \r", ""}, Case{"eins\r\nzwei\rdrei", "eins<br>zweidrei"},
          // A blank inside a tag stays a blank, also in a quoted value; a "<" of the text starts none.
          Case{"<a href='kiv:x' title='t > u'>y z</a>", "<a href='kiv:x' title='t > u'>y&nbsp;z</a>"},
          Case{"\n<font style=\"font-size:16pt;font-weight:900;\">OK</font>",
               "<br><font style=\"font-size:16pt;font-weight:900;\">OK</font>"},
          Case{"x < 5 </b >", "x&nbsp;<&nbsp;5&nbsp;</b >"},
          // The output filter's links arrive with "&nbsp;" in the tag.
          Case{"ISP-Speed: <a&nbsp;href=\"kiv:cmd:setIspSpeed:250\">250</a> ok",
               "ISP-Speed:&nbsp;<a href=\"kiv:cmd:setIspSpeed:250\">250</a>&nbsp;ok"},
          // Apostrophes and backslashes as they were written.
          Case{"C:\\avr\\bin 'x'", "C:\\avr\\bin&nbsp;'x'"}, Case{"    viele     Blanks", "viele&nbsp;Blanks"}})
        EXPECT_EQ(str(MainWnd::outputTextToHtml(c.text)), c.html) << c.text;
}

TEST(MainWndUpdateCheck, TheQueryValueIsTheScrambledBuildWithEveryOtherByteEscaped)
{
    // "01", 0xA7 and nothing: three bytes.
    EXPECT_EQ(str(MainWnd::updateAddress("http://h/chkupdate.php", "", 0)), "http://h/chkupdate.php?data=01%A7");
    // With 0x5A: '0' 0x30 -> 0x6A 'j', '1' -> 'k', 0xA7 -> 0xFD, '4' -> 'n', '2' -> 'h'.
    EXPECT_EQ(str(MainWnd::updateAddress("http://h/chkupdate.php", "42", 0x5A)), "http://h/chkupdate.php?data=jk%FDnh");
    // Punctuation and bytes from 0x80 up are always "%" and two upper-case digits, never "+".
    EXPECT_EQ(str(MainWnd::updateAddress("u", " -\xC3", 0)), "u?data=01%A7%20%2D%C3");
}

using MainWndPartsTest = MainWindowFixture;

TEST_F(MainWndPartsTest, TheUpdateCommandOpensItsAddressOrSaysThatThereIsNone)
{
    open();
    w().onButtonCheckUpdate();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("keine Adresse"), std::string::npos) << boxes[0];
    EXPECT_TRUE(readAll(browserLog).empty());

    SFileIni& ini = globalResources.resourceIni;
    ini.setValue("Deployment", "updateAddress", "http://update.example.invalid/pendrix/chkupdate.php");
    w().onButtonCheckUpdate();
    w().onButtonCheckUpdate();
    std::string expected = "http://update.example.invalid/pendrix/chkupdate.php?data=jk%FDmm\n";
    EXPECT_TRUE(loop([&] { return readAll(browserLog) == expected + expected; }, 20000)) << readAll(browserLog);
    ini.setValue("Deployment", "updateAddress", "");
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(MainWndPartsTest, TheLogoLinksToThePortalOnlyWhenOneIsSet)
{
    open();
    EXPECT_EQ(w().iconStrip.logo.clickable, 0) << "no portal in the test's resource.ini";
    EXPECT_EQ(str(w().iconStrip.caption.getWindowText()), "Telbo-Pendrix V 1.6");

    globalResources.resourceIni.setValue("Deployment", "portal", "https://portal.example.invalid");
    SFrameWindow host;
    host.showBadge = 0;
    host.designedRect = SRect(300, 300, 600, 300, 0);
    ASSERT_TRUE(host.create(nullptr));
    host.show(SW_SHOWNORMAL);
    SIconWindow strip;
    strip.versionText = "V 9";
    strip.createWindow(&host);
    strip.setWindowRect(0, 100, 400, 35, 1);
    strip.show(SW_RESTORE);
    strip.versionText = "V 10";
    EXPECT_EQ(str(strip.caption.getWindowText()), "Telbo-Pendrix V 9") << "read once, when made";
    EXPECT_EQ(strip.logo.clickable, 1);
    ASSERT_TRUE(loop([&] { return IsWindowVisible(strip.logo.handle) != 0; }));
    SRect logo = strip.logo.getWindowRect(0);
    EXPECT_EQ(logo.x, 70);
    EXPECT_EQ(logo.y + 35, strip.getClientRect().height) << "35 above the bottom";
    strip.setWindowRect(0, 80, 500, 60, 1);
    ASSERT_TRUE(loop([&] { return strip.getClientRect().height == 60; }));
    logo = strip.logo.getWindowRect(0);
    EXPECT_EQ(logo.y + 35, 60) << "kept at its distance from the bottom";

    SRect onScreen = strip.logo.getWindowRect(1);
    xinput::click(nullptr, onScreen.x + 10, onScreen.y + 10);
    EXPECT_TRUE(loop([&] { return readAll(browserLog) == "https://portal.example.invalid/start.htm?id=11\n"; }, 20000))
        << readAll(browserLog);
    globalResources.resourceIni.setValue("Deployment", "portal", "");
}

TEST(PostLoader, OneThreadLoadsTheDatabaseAndLaterStartsStartNothing)
{
    ASSERT_TRUE(platform::initUiThread());
    AvrMcuXml database;
    PostLoader loader(database);
    ASSERT_EQ(loader.load(), 1);
    EXPECT_EQ(loader.load(), 0) << "a start while the first one loads";
    // The user-interface thread that needs the database meanwhile waits for that load.
    EXPECT_EQ(database.init(), 1);
    EXPECT_TRUE(xinput::pumpUntil([&] { return loader.isRunning() == 0; }));
    EXPECT_EQ(database.isLoaded(), 1);
    EXPECT_EQ(loader.load(), 0) << "loaded: nothing to start";
}

}  // namespace
