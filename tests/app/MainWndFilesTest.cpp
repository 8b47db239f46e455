// The main window's files under Xvfb: opening from the tool bar's dialog, the welcome page and the
// history with the caret where it was, the save question when closing and on "Neu", and what a
// new start of the window finds again.
#include "MainWindowFixture.h"

namespace {

using namespace mainwndtest;

const char* const cSource = "#include <avr/io.h>\n\nint main(void)\n{\n\tDDRB = 0xFF;\n\treturn 0;\n}\n";
const char* const asmSource = "; Blinken\n.include \"m8def.inc\"\n\n\tldi\tr16, 0xFF\n\tout\tDDRB, r16\n";

class MainWndFilesTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        cPath = folder.path + "/blink.c";
        // A name that is markup, a script's quote and a history entry's "=" all at once.
        asmPath = folder.path + "/lauf's <b>&=1.s";
        writeAll(cPath, cSource);
        writeAll(asmPath, asmSource);
    }

    std::vector<std::string> history()
    {
        SStringList entries;
        applicationBasic.userConfig.readList("openHistory", entries);
        std::vector<std::string> list;
        for (int i = 0; i < entries.getCount(); ++i)
            list.push_back(str(entries[i]));
        return list;
    }

    std::string cPath, asmPath;
};

TEST_F(MainWndFilesTest, FilesOpenFromTheDialogTheWelcomePageAndTheHistoryWithTheirCaret)
{
    open();
    DialogKeys keys;
    keys.answer("Quellcodedatei öffnen", {{XK_l, XK_Control_L}}, cPath);
    clickButton(ID_BUTTON_OPEN);
    ASSERT_TRUE(loop([&] { return str(w().editor.getFilePath()) == cPath; }, 20000));
    EXPECT_EQ(w().getMode(), MainWnd::Mode::editor);
    EXPECT_EQ(str(w().getWindowText()), "blink.c - Telbo Pendrix [" + cPath + "]");
    ASSERT_FALSE(history().empty());
    EXPECT_EQ(history()[0].rfind(cPath + "=0;0;0;0;0;", 0), 0u) << history()[0];

    // The assembler file, left with its caret on row 3, column 2; then the C file again.
    ASSERT_EQ(w().openFileByPath(asmPath.c_str()), 1);
    w().editor.cursor.setPosition(3, 2);
    ASSERT_EQ(w().openFileByPath(cPath.c_str()), 1);
    ASSERT_EQ(history().size(), 2u);
    EXPECT_EQ(history()[1].rfind(asmPath + "=0;0;3;2;", 0), 0u) << history()[1];

    // On the welcome page its row opens it where it was left.
    int loads = w().welcomePage.getFinishedLoads();
    w().welcomePage.shown = 1;
    w().layoutPanes();
    w().welcomePage.navigate(SFileSystem::getFileUrl(globalResources.getFile("welcome.htm")));
    waitForLoad(w().welcomePage, loads);
    ASSERT_TRUE(loop([&] { return runScript(w().welcomePage, "document.querySelectorAll('table.history a').length") == "2"; }));
    std::string asmLink = "a[title=\"" + asmPath + "\"]";
    EXPECT_EQ(runScript(w().welcomePage, "document.querySelector(" + pagescript::quote("table.history " + asmLink) + ").innerText"),
              "lauf's <b>&=1.s");
    clickAt(pagescript::centreOf(w().welcomePage, asmLink));
    ASSERT_TRUE(loop([&] { return str(w().editor.getFilePath()) == asmPath; }, 20000));
    EXPECT_EQ(w().getMode(), MainWnd::Mode::editor);
    EXPECT_EQ(w().editor.cursor.row, 3);
    EXPECT_EQ(w().editor.cursor.column, 2);

    // In the assistant's list the C file comes back the same way.
    w().editor.cursor.setPosition(1, 0);
    ASSERT_TRUE(loop([&] { return runScript(w().assistant, "document.querySelectorAll('#tabHistory a[title]').length") == "2"; }));
    clickAt(pagescript::centreOf(w().assistant, "#tabHistory a[title='" + cPath + "']"));
    ASSERT_TRUE(loop([&] { return str(w().editor.getFilePath()) == cPath; }, 20000));
    EXPECT_EQ(w().editor.cursor.row, 0);
    EXPECT_EQ(history()[1].rfind(asmPath + "=0;0;1;0;", 0), 0u) << "the state it was left in";
}

TEST_F(MainWndFilesTest, ClosingAsksToSaveAndCancelKeepsWindowFileAndHistory)
{
    struct Case {
        int answer;
        bool closed;
        std::string file;
    };
    for (const Case& c : {Case{IDCANCEL, false, cSource}, Case{IDNO, true, cSource},
                          Case{IDYES, true, std::string("x") + cSource}}) {
        open();
        ASSERT_EQ(w().openFileByPath(cPath.c_str()), 1);
        SPoint origin = w().editor.cursor.positionToPoint(0, 0, 'l', 'm');
        xinput::click(w().editor.handle, origin.x + 1, origin.y);
        ASSERT_TRUE(loop([&] { return w().editor.hasFocus() != 0; }));
        type(XK_x);
        ASSERT_TRUE(loop([&] { return w().editor.modified != 0; }));
        std::vector<std::string> before = history();
        boxes.clear();
        answer = c.answer;
        clickButton(ID_BUTTON_EXIT);
        EXPECT_TRUE(loop([&] { return !boxes.empty(); }));
        EXPECT_EQ(boxes, std::vector<std::string>{"Sollen die Änderungen gespeichert werden?"});
        EXPECT_EQ(loop([&] { return !IsWindow(w().handle); }, c.closed ? 5000 : 500), c.closed) << c.answer;
        EXPECT_EQ(readAll(cPath), c.file) << c.answer;
        if (!c.closed) {
            EXPECT_EQ(history(), before) << "a cancelled close stores nothing";
        }
        answer = IDNO;
        window.reset();
    }
}

TEST_F(MainWndFilesTest, ANewStartFindsPlaceHistoryAndCaretAgain)
{
    open();
    ASSERT_EQ(w().openFileByPath(cPath.c_str()), 1);
    w().editor.cursor.setPosition(4, 3);
    w().setWindowRect(40, 30, 700, 520, 1);
    ASSERT_TRUE(loop([&] { return w().getWindowRect(1).x == 40 && w().getWindowRect(1).y == 30; }));
    SRect place = w().getWindowRect(1);
    w().onButtonExit();
    ASSERT_TRUE(loop([&] { return !IsWindow(w().handle); }));
    window.reset();

    readConfigAgain();
    open();
    SRect again = w().getWindowRect(1);
    EXPECT_EQ(again.x, place.x);
    EXPECT_EQ(again.y, place.y);
    EXPECT_EQ(again.width, place.width);
    EXPECT_EQ(again.height, place.height);
    ASSERT_TRUE(loop([&] { return runScript(w().welcomePage, "document.querySelectorAll('table.history a').length") == "1"; }));
    SPoint link = pagescript::centreOf(w().welcomePage, "a[title='" + cPath + "']");
    clickAt(link);
    ASSERT_TRUE(loop([&] { return str(w().editor.getFilePath()) == cPath; }, 20000));
    EXPECT_EQ(w().editor.cursor.row, 4);
    EXPECT_EQ(w().editor.cursor.column, 3);
}

TEST_F(MainWndFilesTest, NewWithTheSaveQuestionCancelledLeavesEditorAndPage)
{
    open();
    ASSERT_EQ(w().openFileByPath(cPath.c_str()), 1);
    w().editor.insertText("x", 1);
    answer = IDCANCEL;
    w().onButtonNew();
    EXPECT_EQ(w().getMode(), MainWnd::Mode::editor);
    EXPECT_EQ(str(w().editor.getFilePath()), cPath);
    EXPECT_EQ(str(w().editor.getWindowText()).rfind("x#include", 0), 0u);

    // Answered: an untitled empty document, so that a save asks for a name instead of writing
    // over the file that was open.
    answer = IDNO;
    w().onButtonNew();
    EXPECT_EQ(w().getMode(), MainWnd::Mode::welcome);
    EXPECT_EQ(str(w().editor.getFilePath()), "unbenannt.s");
    EXPECT_TRUE(str(w().editor.getWindowText()).empty());
    EXPECT_EQ(readAll(cPath), cSource);
}

TEST_F(MainWndFilesTest, AFileNamedOnTheCommandLineOpensInPlaceOfTheWelcomePage)
{
    // A path holding "=" stays whole; a state behind its last "=" places the caret.
    std::string odd = folder.path + "/a=b.s";
    writeAll(odd, asmSource);
    applicationBasic.arguments.add((odd + "=0;0;3;1;0;3;1;;").c_str());
    applicationBasic.arguments.add("ignoriert.c");
    window = std::make_unique<MainWnd>();
    ASSERT_TRUE(window->create(nullptr));
    window->show(SW_SHOWNORMAL);
    EXPECT_EQ(w().getMode(), MainWnd::Mode::editor);
    EXPECT_EQ(str(w().editor.getFilePath()), odd);
    EXPECT_EQ(w().editor.cursor.row, 3);
    EXPECT_EQ(w().editor.cursor.column, 1);

    // A file whose own name ends in "=" and a number has no editor state to lose.
    std::string stage = folder.path + "/stufe=2";
    writeAll(stage, asmSource);
    window.reset();
    applicationBasic.arguments.removeAll();
    applicationBasic.arguments.add("pendrix");
    applicationBasic.arguments.add(stage.c_str());
    window = std::make_unique<MainWnd>();
    ASSERT_TRUE(window->create(nullptr));
    EXPECT_EQ(str(w().editor.getFilePath()), stage);
    EXPECT_EQ(str(w().editor.getWindowText()).rfind("; Blinken", 0), 0u);
}

}  // namespace
