// The welcome page under Xvfb, its links clicked: new files of each kind, the skeletons, the code
// wizard and the template list only on a new file, and the history table.
#include "MainWindowFixture.h"

namespace {

using namespace mainwndtest;

class WelcomeAssiTest : public MainWindowFixture {
protected:
    // Loads the page into the welcome page, shown.
    void showPage(const char* name)
    {
        int loads = w().welcomePage.getFinishedLoads();
        w().welcomePage.shown = 1;
        w().layoutPanes();
        w().welcomePage.navigate(SFileSystem::getFileUrl(globalResources.getFile(name)));
        waitForLoad(w().welcomePage, loads);
    }

    std::string editorText() { return str(w().editor.getWindowText()); }
    std::string editorPath() { return str(w().editor.getFilePath()); }

    // A file of the user's, open and changed.
    void changedFile()
    {
        std::string path = folder.path + "/eigen.s";
        writeAll(path, "\tnop\n");
        ASSERT_EQ(w().openFileByPath(path.c_str()), 1);
        w().editor.insertText("x", 1);
    }
};

TEST_F(WelcomeAssiTest, NewFileLinksOpenTheirKindWithTheSkeletonWhenAsked)
{
    open();
    struct Case {
        const char* page;
        const char* link;
        const char* path;
        const char* text;  // the start of the new file's text
    };
    // Each opens a kind other than the one before.
    for (Case c : {Case{"welcome.htm", "%3Cnew%3Egg_c", "unbenannt.cc", "//----"},
                   Case{"datei_neu.htm", "%3Cnew%3Egg_bas", "unbenannt.bas", "'----"},
                   Case{"welcome.htm", "%3Cnew%3Eassembler", "unbenannt.s", ""},
                   Case{"datei_neu.htm", "%3Cnew%3Ebas", "unbenannt.bas", ""}}) {
        showPage(c.page);
        clickLink(w().welcomePage, std::string("a[href='kivopenfile:") + c.link + "']");
        ASSERT_TRUE(loop([&] { return editorPath() == c.path; }, 20000)) << c.link;
        EXPECT_EQ(editorText().rfind(c.text, 0), 0u) << c.link << ": " << editorText();
        EXPECT_EQ(editorText().empty(), *c.text == 0) << c.link << ": " << editorText();
        EXPECT_EQ(w().getMode(), MainWnd::Mode::editor) << c.link;
    }

    // A kind that names no language opens nothing and inserts nothing.
    w().editor.setWindowText("bleibt");
    for (const char* text : {"<new>", "<new>gg_"}) {
        w().welcomePage.onOpenFile(text);
        EXPECT_EQ(editorPath(), "unbenannt.bas") << text;
        EXPECT_EQ(editorText(), "bleibt") << text;
    }
}

TEST_F(WelcomeAssiTest, SkeletonWizardAndTemplatesGoOnlyIntoANewFile)
{
    open();
    changedFile();
    answer = IDCANCEL;
    for (const char* link : {"%3Cnew%3Egg_c", "%3Ccodewizard_c%3E", "%3Cvorlagen_c%3E"}) {
        showPage("welcome.htm");
        boxes.clear();
        clickLink(w().welcomePage, std::string("a[href='kivopenfile:") + link + "']");
        ASSERT_TRUE(loop([&] { return !boxes.empty(); })) << link;
        loop([] { return false; }, 300);
        EXPECT_EQ(editorText(), "x\tnop\r\n") << link;
        EXPECT_EQ(w().codeWizard.shown, 0) << link;
        EXPECT_EQ(w().getMode(), MainWnd::Mode::editor) << link;
    }

    // Answered, the wizard starts on the new C file with its page's parameters.
    answer = IDNO;
    showPage("welcome.htm");
    clickLink(w().welcomePage, "a[href='kivopenfile:%3Ccodewizard_c%3E']");
    ASSERT_TRUE(loop([&] { return w().codeWizard.shown && w().codeWizard.getFinishedLoads() > 0; }, 20000));
    EXPECT_EQ(w().getMode(), MainWnd::Mode::codeWizard);
    EXPECT_EQ(editorPath(), "unbenannt.cc");
    EXPECT_EQ(runScript(w().codeWizard, "document.querySelector('h1').innerText"), "Code-Assistent für C");
    // Its way back leads to the new-file page.
    int loads = w().welcomePage.getFinishedLoads();
    clickLink(w().codeWizard, "a[href='kiv:exit']");
    waitForLoad(w().welcomePage, loads);
    EXPECT_EQ(w().getMode(), MainWnd::Mode::welcome);
    EXPECT_NE(pageUrl(w().welcomePage).find("datei_neu.htm"), std::string::npos);
}

TEST_F(WelcomeAssiTest, TheTemplateListShowsTheLanguagesTemplatesAndInsertsOne)
{
    open();
    showPage("welcome.htm");
    int loads = w().welcomePage.getFinishedLoads();
    clickLink(w().welcomePage, "a[href='kivopenfile:%3Cvorlagen_assembler%3E']");
    waitForLoad(w().welcomePage, loads);
    ASSERT_TRUE(loop([&] { return runScript(w().welcomePage, "document.querySelectorAll('#tmplTab a').length") != "0"; }));
    EXPECT_EQ(w().getMode(), MainWnd::Mode::welcome);
    EXPECT_EQ(editorPath(), "unbenannt.s");
    EXPECT_NE(pageUrl(w().welcomePage).find("templateList.htm"), std::string::npos);

    // The assembler templates marked for this page, their groups without the sort key, the
    // examples without "Bsp.", each processor once in the chooser.
    SStringList lines;
    ASSERT_EQ(w().assistant.getTemplatesForLanguage(lines, "assembler"), 1);
    EXPECT_EQ(runScript(w().welcomePage, "document.querySelectorAll('#tmplTab a').length"),
              std::to_string(lines.getCount()));
    std::string headings = runScript(w().welcomePage, "Array.from(document.querySelectorAll('tr.historyhead td'))"
                                                      ".map(e => e.innerText).join('|')");
    EXPECT_EQ(headings.rfind("Grundgerüste|Ein- und Ausgabe", 0), 0u) << headings;
    std::string links = runScript(w().welcomePage, "document.getElementById('tmplTab').innerText");
    EXPECT_EQ(links.find("Bsp."), std::string::npos);
    EXPECT_EQ(runScript(w().welcomePage, "document.querySelectorAll('#tmplTab option[value=ATmega8]').length"), "1");

    clickLink(w().welcomePage, "#tmplTab a");
    // The first is the ATmega168's skeleton: the lines sort by their whole text.
    ASSERT_TRUE(loop([&] { return editorText().find("Prozessor  : ATmega168") != std::string::npos; }, 20000));
    EXPECT_EQ(w().getMode(), MainWnd::Mode::editor);
}

TEST_F(WelcomeAssiTest, TheHistoryTableDropsMissingFilesForGood)
{
    std::string first = folder.path + "/eins.s", gone = folder.path + "/weg.s", third = folder.path + "/a=b.c";
    writeAll(first, "\tnop\n");
    writeAll(third, "int x;\n");
    applicationBasic.userConfig.writeSection(
        "openHistory", ("maxEntries=10\r\n" + first + "=0;0;0;0;0;0;0;;\r\n" + gone + "=0;0;0;0;0;0;0;;\r\n" + third)
                           .c_str());
    open();
    ASSERT_TRUE(loop([&] { return runScript(w().welcomePage, "document.querySelectorAll('table.history a').length") == "2"; }));
    EXPECT_EQ(runScript(w().welcomePage, "Array.from(document.querySelectorAll('table.history a'))"
                                         ".map(e => e.parentNode.className + ':' + e.innerText).join('|')"),
              "histline0:eins.s|histline1:a=b.c");
    SStringList entries;
    applicationBasic.userConfig.readList("openHistory", entries);
    ASSERT_EQ(entries.getCount(), 2);
    EXPECT_EQ(str(entries[1]), third);

    // The way out of the page.
    clickLink(w().welcomePage, "a[href='kivcancel:']");
    ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::editor; }));
}

}  // namespace
