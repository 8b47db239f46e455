// The assistant pane: the template index of the template files on the search path, its sections
// and filter in a real window with their links clicked, and the state it leaves in the configuration.
#include "MainWindowFixture.h"

namespace {

using namespace mainwndtest;

// A template file's [index]: its processor and language lines, then the lines given.
std::string templateFile(const std::string& processors, const std::string& languages,
                         std::initializer_list<std::string> lines)
{
    std::string text = "; Vorlagen\r\n[index]\r\nprozessoren=" + processors + "\r\nsprachen=" + languages + "\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text + "\r\n[template - A]\r\nlanguage=Assembler\r\n";
}

std::vector<std::string> items(SStringList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.getCount(); ++i)
        out.push_back(str(list[i]));
    return out;
}

TEST(HtmlAssiIndex, TheIndexJoinsTheFilesOfTheSearchPathSortedAndEachLineOnce)
{
    TempFolder program;
    SString kept = applicationBasic.programDirectory;
    applicationBasic.programDirectory = program.path.c_str();
    std::filesystem::create_directories(program.path + "/templates");
    std::filesystem::create_directories(program.path + "/KIV-Resourcen/leer.tml");
    const std::string timer = "Timer|T1|Zähler|Vorlage - T1|C|ATmega8||1|TEMPLATEFILENAME";
    const std::string timer2 = "Timer2|T2|Zähler 2|Vorlage - T2|Assembler|ATmega16||1|TEMPLATEFILENAME";
    const std::string lower = "aufgaben|Bsp|x|Vorlage - B|C|ATmega8||0|TEMPLATEFILENAME";
    writeAll(program.path + "/a.tml", templateFile("ATmega8,ATmega16", "Assembler,C", {timer, lower, lower}));
    writeAll(program.path + "/templates/b.tml", templateFile("ATmega8,ATmega328P", "C", {timer2}));
    // The same file in a second folder of the path counts again: its lines name their file.
    writeAll(program.path + "/KIV-Resourcen/b.tml", templateFile("ATmega8,ATmega328P", "C", {timer2}));
    writeAll(program.path + "/ohne.tml", "[template - X]\r\nlanguage=C\r\n");

    HtmlAssi pane;
    pane.readTemplateIndex();
    auto line = [&](const std::string& text, const std::string& file) {
        std::string filled = text;
        filled.replace(filled.find("TEMPLATEFILENAME"), 16, program.path + file);
        return filled;
    };
    // Timer sorts after Timer2 ("|" after "2"), lower case after upper case.
    EXPECT_EQ(items(pane.templateIndex),
              (std::vector<std::string>{line(timer2, "/KIV-Resourcen/b.tml"), line(timer2, "/templates/b.tml"),
                                        line(timer, "/a.tml"), line(lower, "/a.tml")}));
    EXPECT_EQ(items(pane.processors), (std::vector<std::string>{"ATmega8", "ATmega16", "ATmega328P"}));
    EXPECT_EQ(items(pane.languages), (std::vector<std::string>{"Assembler", "C"}));

    // The welcome page's lines: "assembler" stands for Assembler, any other text for C.
    SStringList welcome;
    EXPECT_EQ(pane.getTemplatesForLanguage(welcome, "assembler"), 1);
    EXPECT_EQ(items(welcome), (std::vector<std::string>{line(timer2, "/KIV-Resourcen/b.tml"), line(timer2, "/templates/b.tml")}));
    for (const char* language : {"c", "", "bas"}) {
        SStringList list;
        EXPECT_EQ(pane.getTemplatesForLanguage(list, language), 1) << language;
        EXPECT_EQ(items(list), std::vector<std::string>{line(timer, "/a.tml")}) << language << ": the welcome flag";
    }
    applicationBasic.programDirectory = kept;
}

TEST(HtmlAssiIndex, ATemplateLinkNamesFileAndTemplateEvenWhenThePathHoldsTheSeparator)
{
    struct Case {
        const char* link;
        const char* file;
        const char* name;
    };
    for (Case c : {Case{"/v/t.tml*Vorlage - Blink", "/v/t.tml", "Blink"},
                   Case{"/v/a - b/t.tml*Vorlage - Blink", "/v/a - b/t.tml", "Blink"},
                   Case{"/v/t.tml*Vorlage - mit - Strich", "/v/t.tml", "mit - Strich"},
                   Case{"/v/t.tml*ohne", "/v/t.tml", ""}}) {
        SString file, name;
        HtmlAssi::splitTemplateLink(c.link, file, name);
        EXPECT_EQ(str(file), c.file) << c.link;
        EXPECT_EQ(str(name), c.name) << c.link;
    }
}

using HtmlAssiTest = MainWindowFixture;

TEST_F(HtmlAssiTest, AnEntryIsTheFragmentWithItsStateContentIdAndTitle)
{
    HtmlHelper helper;
    helper.loadTemplates();
    EXPECT_EQ(str(helper.treeEntryTemplate).rfind("<div", 0), 0u) << "trimmed";
    EXPECT_NE(str(helper.entryFilterTemplate).find("%procContent%"), std::string::npos);
    helper.treeEntryTemplate = "[%plusminus%|%entryVisibility%|%entryID%|%entryTitle%|%entryContent%|%entryID%]";
    EXPECT_EQ(str(helper.renderEntry("H", "Titel", "<b>%entryID% %plusminus%</b>", 1)),
              "[minus|inline|H|Titel|<b>H %plusminus%</b>|H]");
    EXPECT_EQ(str(helper.renderEntry("H", "T", "", 0)), "[plus|none|H|T||H]");
}

class HtmlAssiPaneTest : public MainWindowFixture {
protected:
    // The pane's text in the element with that id.
    std::string section(const char* id)
    {
        return runScript(w().assistant, std::string("document.getElementById('") + id + "').innerText.trim()");
    }

    void click(const std::string& selector)
    {
        SPoint at = pagescript::centreOf(w().assistant, selector);
        ASSERT_GE(at.x, 0) << selector;
        xinput::moveTo(at.x, at.y);
        xinput::button(1, true);
        xinput::button(1, false);
    }
};

TEST_F(HtmlAssiPaneTest, TheDirectorySectionListsTheFolderSortedAndAnUntitledFileNothing)
{
    for (const char* name : {"b.c", "A.s", "c.cpp", "e.asm", "d.cc", "notiz.txt"})
        writeAll(folder.path + "/" + name, "\n");
    std::filesystem::create_directories(folder.path + "/ordner.c");
    open();
    ASSERT_EQ(w().openFileByPath((folder.path + "/b.c").c_str()), 1);
    ASSERT_TRUE(loop([&] { return section("tabHistory").find("b.c") != std::string::npos; }));
    EXPECT_EQ(section("tabAktDirectory"), "Dateien in diesem Verzeichnis") << "collapsed at first";

    click("a[href='switchvisibility:AktDirectory']");
    ASSERT_TRUE(loop([&] { return section("tabAktDirectory").find("b.c") != std::string::npos; }));
    EXPECT_EQ(section("tabAktDirectory"), "Dateien in diesem Verzeichnis\nA.s\nb.c\nc.cpp\nd.cc\ne.asm");

    // A link of the list opens its file.
    click("#tabAktDirectory a[href$='e%2Easm']");
    ASSERT_TRUE(loop([&] { return str(w().editor.getFilePath()) == folder.path + "/e.asm"; }));

    // An untitled file has no folder: nothing is listed, least of all the root's files.
    w().onButtonNew();
    w().welcomePage.shown = 0;
    w().layoutPanes();
    w().assistant.initCurrentDirectory();
    EXPECT_EQ(section("tabAktDirectory"), "Dateien in diesem Verzeichnis\n(keine Dateien)");

    // The sections' states are stored at close and read at the next start.
    w().onButtonExit();
    ASSERT_TRUE(loop([&] { return !IsWindow(w().handle); }));
    EXPECT_EQ(str(applicationBasic.userConfig.getSection("assiTreeState")),
              "History=1\r\nAktDirectory=1\r\nTemplates=1\r\n");
}

TEST_F(HtmlAssiPaneTest, TheFilterShowsTheTemplatesOfTheChosenProcessorAndLanguage)
{
    applicationBasic.userConfig.setValue("assiState", "processor", "ATmega16");
    applicationBasic.userConfig.setValue("assiState", "language", "C");
    open();
    w().welcomePage.shown = 0;
    w().layoutPanes();
    auto shown = [&] {
        return runScript(w().assistant, "Array.from(document.getElementsByName('vl')).filter(a => a.style.display != 'none')"
                                        ".map(a => a.innerText.trim()).join('|')");
    };
    // The pane fills its page from a posted message after the load.
    ASSERT_TRUE(loop([&] { return runScript(w().assistant, "document.getElementById('proc').innerText") == "ATmega16"; }));
    EXPECT_EQ(shown(), "") << "no template names the ATmega16";

    click("a[onclick*='procList']");
    click("#procList a[title$='ATmega328P']");
    ASSERT_TRUE(loop([&] { return runScript(w().assistant, "document.getElementById('proc').innerText") == "ATmega328P"; }));
    std::string visible = shown();
    EXPECT_NE(visible.find("Grundgerüst ATmega88/168/328P/2560 (C)"), std::string::npos) << visible;
    EXPECT_EQ(visible.find("(Assembler)"), std::string::npos) << visible;

    // A group opened, one of its links inserts its template.
    click("a[href='switchvisibility:Templates%5F1%2E%20Grundger%C3%BCste']");
    ASSERT_TRUE(loop([&] { return pagescript::centreOf(w().assistant, "a[name='vl'][style*='inline']").x >= 0; }));
    w().editor.openFile("<new>c");
    click("a[name='vl'][style*='inline']");
    ASSERT_TRUE(loop([&] { return str(w().editor.getWindowText()).find("#define F_CPU 16000000UL") != std::string::npos; }));

    // The choice is stored at close, and so is the group's state.
    w().onButtonExit();
    ASSERT_TRUE(loop([&] { return !IsWindow(w().handle); }));
    EXPECT_EQ(str(applicationBasic.userConfig.getValue("assiState", "processor", "")), "ATmega328P");
    EXPECT_EQ(str(applicationBasic.userConfig.getValue("assiState", "language", "")), "C");
    EXPECT_EQ(applicationBasic.userConfig.getValue("assiTreeState", "Templates_1. Grundgerüste", 0), 1);
}

}  // namespace
