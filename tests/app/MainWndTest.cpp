// The main window under Xvfb: its start on the welcome page, its modes with the tool buttons, and
// every key and menu entry reaching its command through real input.
#include "TELBO_UTILS/AvrMcuXml.h"
#include "gui/SClipboard.h"
#include "support/Later.h"
#include "MainWindowFixture.h"

namespace {

using namespace mainwndtest;

using MainWndTest = MainWindowFixture;

TEST_F(MainWndTest, StartsOnTheWelcomePageWithBarsStripAndTheDatabaseLoadedBehindIt)
{
    open();
    EXPECT_EQ(w().getMode(), MainWnd::Mode::welcome);
    EXPECT_TRUE(visible(w().welcomePage));
    EXPECT_FALSE(visible(w().editor));
    EXPECT_TRUE(w().assistant.isCreated()) << "made after the welcome page's load";
    EXPECT_FALSE(visible(w().assistant));
    EXPECT_EQ(buttonStates(), "oo----o--");
    EXPECT_EQ(w().menubar.menus.getCount(), 4);
    EXPECT_NE(pageUrl(w().welcomePage).find("welcome.htm"), std::string::npos);
    EXPECT_EQ(runScript(w().welcomePage, "document.getElementById('build').innerText"), "V 1.6 (Build 77)");

    // The strip spans the window's bottom; the page covers the rest below the bars.
    SRect client = w().getClientRect(), bar = w().coolbar.getWindowRect(0);
    SRect strip = w().iconStrip.getWindowRect(0), page = w().welcomePage.getWindowRect(0);
    EXPECT_EQ(strip.y + strip.height, client.height);
    EXPECT_EQ(strip.width, client.width);
    EXPECT_EQ(page.y, bar.y + bar.height);
    EXPECT_EQ(page.y + page.height, strip.y);
    EXPECT_TRUE(xinput::pumpUntil([] { return avrMcuXml.isLoaded() != 0; }, 20000)) << "the loader read the database";
    xinput::settle();
    xinput::screenshot(w().handle, "main-welcome");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

TEST_F(MainWndTest, TheModeFollowsTheFlagsAndSetsTheToolButtons)
{
    open();
    struct Case {
        const char* name;
        int wizard, welcome, fuse, test;
        MainWnd::Mode mode;
        const char* buttons;
    };
    const Case cases[] = {
        // The welcome page outranks the test button, which its state clears.
        {"welcome over test", 0, 1, 0, 1, MainWnd::Mode::welcome, "oo----o--"},
        {"fuse over test", 0, 0, 1, 1, MainWnd::Mode::fuse, "------o--"},
        {"test", 0, 0, 0, 1, MainWnd::Mode::test, "-----xo--"},
        // The editor clears every check button.
        {"editor", 0, 0, 0, 0, MainWnd::Mode::editor, "ooooooooo"},
        {"code wizard over all", 1, 1, 1, 1, MainWnd::Mode::codeWizard, "ooooooooo"},
    };
    for (const Case& c : cases) {
        w().codeWizard.shown = c.wizard;
        w().welcomePage.shown = c.welcome;
        w().fusePage.shown = c.fuse;
        w().toolbar.setButtonState(ID_BUTTON_TEST, TBSTATE_ENABLED | (c.test ? TBSTATE_CHECKED : 0));
        w().layoutPanes();
        EXPECT_EQ(w().getMode(), c.mode) << c.name;
        EXPECT_EQ(buttonStates(), c.buttons) << c.name;
        EXPECT_EQ(visible(w().welcomePage), c.mode == MainWnd::Mode::welcome) << c.name;
        EXPECT_EQ(visible(w().fusePage), c.mode == MainWnd::Mode::fuse) << c.name;
        EXPECT_EQ(visible(w().testPage), c.mode == MainWnd::Mode::test) << c.name;
        EXPECT_EQ(visible(w().codeWizard), c.mode == MainWnd::Mode::codeWizard) << c.name;
        EXPECT_EQ(visible(w().editor), c.mode == MainWnd::Mode::editor) << c.name;
        EXPECT_EQ(visible(w().assistant), c.mode == MainWnd::Mode::editor) << c.name;
    }
    // In the editor the strip keeps to the assistant's width below it.
    w().codeWizard.shown = w().welcomePage.shown = w().fusePage.shown = 0;
    w().layoutPanes();
    SRect strip = w().iconStrip.getWindowRect(0), assistant = w().assistant.getWindowRect(0);
    SRect editor = w().editor.getWindowRect(0);
    EXPECT_EQ(strip.width, 210);
    EXPECT_EQ(assistant.y + assistant.height, strip.y);
    EXPECT_EQ(editor.x, 210);
    EXPECT_EQ(editor.y + editor.height, w().getClientRect().height);
    // The pane's page is on the screen once its background is.
    EXPECT_TRUE(loop([&] { return xinput::pixel(w().assistant.handle, 200, 400) == RGB(0xee, 0xf2, 0xfb); }));
    xinput::screenshot(w().handle, "main-editor");
}

TEST_F(MainWndTest, ExitClosesTheShownPageFirstAndOnTheWelcomePageTheProgram)
{
    open();
    w().welcomePage.shown = 0;
    w().toolbar.checkButton(ID_BUTTON_TEST, 1);
    ASSERT_EQ(w().getMode(), MainWnd::Mode::test);
    w().onButtonExit();
    EXPECT_EQ(w().getMode(), MainWnd::Mode::editor);
    w().codeWizard.shown = 1;
    w().fusePage.shown = 1;
    w().onButtonExit();
    EXPECT_EQ(w().getMode(), MainWnd::Mode::fuse) << "the code wizard goes first";
    w().onButtonExit();
    EXPECT_EQ(w().getMode(), MainWnd::Mode::editor);
    EXPECT_TRUE(IsWindow(w().handle));

    w().welcomePage.shown = 1;
    w().layoutPanes();
    w().onButtonExit();
    EXPECT_TRUE(xinput::pumpUntil([&] { return !IsWindow(w().handle); }));
}

// A running tool pumps the queue: the window manager's close (as Alt+F4 asks it) and the Exit
// button are refused meanwhile, so that no window goes away under the pump.
TEST_F(MainWndTest, WhileAToolRunsTheWindowCannotBeClosed)
{
    open();
    w().welcomePage.shown = 0;
    w().outputWindow.shown = 1;
    w().layoutPanes();
    pointAtWindow();
    Window top = 0, child = 0;
    int rootX, rootY, x, y;
    unsigned modifiers;
    XQueryPointer(xinput::display(), DefaultRootWindow(xinput::display()), &top, &child, &rootX, &rootY, &x, &y,
                  &modifiers);
    ASSERT_NE(child, 0u);
    const std::string refusal = "Das Programm kann erst geschlossen werden, wenn der laufende Vorgang beendet ist.";

    DialogKeys steps;
    steps.then([&] { return w().isBusy() != 0; });
    steps.then([&] {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = child;
        event.xclient.message_type = XInternAtom(xinput::display(), "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(xinput::display(), "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(xinput::display(), child, False, NoEventMask, &event);
        XFlush(xinput::display());
        return true;
    });
    steps.then([&] { return boxes.size() == 1; });
    steps.then([&] {
        clickButton(ID_BUTTON_EXIT);
        return true;
    });
    steps.then([&] { return boxes.size() == 2; });
    steps.then([&] {
        w().outputWindow.view.cancelRun();
        return true;
    });
    testsupport::Later giveUp(20000, [&] { w().outputWindow.view.cancelRun(); });
    w().outputWindow.view.runTool("/usr/bin/tail", "-f /dev/null", folder.path.c_str());
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(boxes, (std::vector<std::string>{refusal, refusal}));
    EXPECT_TRUE(IsWindow(w().handle));

    // Once the tool has ended the same button closes the window.
    clickButton(ID_BUTTON_EXIT);
    EXPECT_TRUE(loop([&] { return !IsWindow(w().handle); }));
}

// Each key's effect, typed with XTest into the window.
TEST_F(MainWndTest, KeysReachTheirCommandsFromThePagesAndFromTheEditor)
{
    open();
    pointAtWindow();
    auto helpOpened = [this](const char* page) {
        return loop([&] { return readAll(browserLog).find(page) != std::string::npos; }, 20000);
    };

    // On the welcome page the page has the keys; the main window's commands still come first.
    type(XK_F1);
    EXPECT_TRUE(helpOpened("/resources/pendrix_hilfe.html"));
    type(XK_F1, {XK_Shift_L});
    EXPECT_TRUE(helpOpened("/resources/avr_boards_hilfe.html"));
    type(XK_F7);
    ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::test; }));
    type(XK_F7);
    ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::editor; }));

    // From the editor.
    ASSERT_TRUE(loop([&] { return w().editor.hasFocus() != 0; }));
    type(XK_F1, {XK_Control_L});
    EXPECT_TRUE(helpOpened("/resources/avr_asm_hilfe.html")) << "an untitled assembler file";
    type(XK_F7);
    ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::test; }));
    // An empty untitled file has nothing to save or build: the keys leave the test page, no more.
    w().editor.setWindowText("");
    type(XK_F5, {XK_Control_L});
    ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::editor; })) << "Ctrl+F5 leaves the test";
    type(XK_F7);
    ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::test; }));
    type(XK_F5);
    ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::editor; })) << "F5 leaves the test";
    EXPECT_FALSE(w().outputWindow.shown);
    EXPECT_FALSE(w().outputWindow.switchToTest) << "a request that ended early keeps no test switch";

    int loads = w().welcomePage.getFinishedLoads();
    type(XK_n, {XK_Control_L});
    waitForLoad(w().welcomePage, loads);
    EXPECT_EQ(w().getMode(), MainWnd::Mode::welcome);
    EXPECT_NE(pageUrl(w().welcomePage).find("datei_neu.htm"), std::string::npos);
    type(XK_Escape);
    ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::editor; }));

    // The dialogs of Ctrl+O, Ctrl+S (a changed untitled file) and Ctrl+Shift+S.
    struct Dialog {
        KeySym key;
        std::initializer_list<KeySym> modifiers;
        const char* title;
    };
    w().editor.setWindowText("nop");
    w().editor.modified = 1;
    for (const Dialog& d : {Dialog{XK_o, {XK_Control_L}, "Quellcodedatei öffnen"},
                            Dialog{XK_s, {XK_Control_L}, "Quellcodedatei speichern unter"},
                            Dialog{XK_s, {XK_Control_L, XK_Shift_L}, "Quellcodedatei speichern unter"}}) {
        bool seen = false;
        DialogKeys keys;
        keys.then([&] { return seen = xinput::shownWindowTitled(d.title, true); });
        keys.then([] {
            xinput::press(XK_Escape);
            return true;
        });
        ASSERT_TRUE(loop([&] { return w().editor.hasFocus() != 0; }));
        type(d.key, d.modifiers);
        EXPECT_TRUE(loop([&] { return keys.done() && !xinput::shownWindowTitled(d.title, false); }, 20000))
            << d.title;
        EXPECT_TRUE(seen) << d.title;
    }
    EXPECT_EQ(boxes, std::vector<std::string>{"Sollen die Änderungen gespeichert werden?"}) << "before Ctrl+O";
}

}  // namespace

namespace {

// A menu entry, chosen with the pointer on its menu and the arrow keys, and what shows it ran: a
// dialog titled so (closed with Escape), or done() holding.
struct MenuCase {
    int menu, item;  // the item counted without separators
    const char* name;
    std::function<void(MainWnd&)> before;
    const char* dialog;
    std::function<bool(MainWnd&)> done;
};

std::string editorText(MainWnd& window)
{
    return str(window.editor.getWindowText());
}

int bookmarks(MainWnd& window)
{
    int count = 0;
    for (int row = 0; row < window.editor.document.lines.getCount(); ++row)
        count += window.editor.document.lines.getAt(row).bookmark != 0;
    return count;
}

void editorWith(MainWnd& window, const char* text)
{
    window.welcomePage.shown = 0;
    window.layoutPanes();
    window.editor.setWindowText(text);
}

TEST_F(MainWndTest, EveryMenuEntryReachesItsHandler)
{
    open();
    auto helpOpened = [](const char* page) { return readAll(browserLog).find(page) != std::string::npos; };
    auto shows = [this](const char* page) {
        return [this, page](MainWnd& m) { return m.welcomePage.shown && pageUrl(m.welcomePage).find(page) != std::string::npos; };
    };
    const char* unformatted = "int main(void)\n{\nreturn 0;\n}";
    const MenuCase cases[] = {
        {0, 0, "Neu", [](MainWnd& m) { editorWith(m, ""); }, nullptr, shows("datei_neu.htm")},
        {0, 1, "Öffnen", nullptr, "Quellcodedatei öffnen", nullptr},
        {0, 2, "Speichern", [](MainWnd& m) { editorWith(m, "nop"); }, "Quellcodedatei speichern unter", nullptr},
        {0, 3, "Speichern unter", nullptr, "Quellcodedatei speichern unter", nullptr},
        {0, 4, "Drucken", nullptr, "Druckvorschau", nullptr},
        {0, 5, "Beenden", [](MainWnd& m) { m.toolbar.checkButton(ID_BUTTON_TEST, 1); }, nullptr,
         [](MainWnd& m) { return m.getMode() == MainWnd::Mode::editor; }},
        {1, 0, "Rückgängig", [](MainWnd& m) { m.editor.insertText("x", 1); }, nullptr,
         [](MainWnd& m) { return editorText(m) == "nop"; }},
        // A last empty line: the last character of a last line stays out of the selection.
        {1, 7, "Alles markieren", [](MainWnd& m) { editorWith(m, "nop\n"); }, nullptr,
         [](MainWnd& m) { return m.editor.cursor.hasSelection != 0; }},
        {1, 2, "Kopieren", [](MainWnd&) { SClipboard::setText("leer"); }, nullptr,
         [](MainWnd&) { return str(SClipboard::getText()).rfind("nop", 0) == 0; }},
        {1, 1, "Ausschneiden", nullptr, nullptr, [](MainWnd& m) { return editorText(m).empty(); }},
        {1, 3, "Einfügen", [](MainWnd&) { SClipboard::setText("pause"); }, nullptr,
         [](MainWnd& m) { return editorText(m) == "pause"; }},
        {1, 4, "Suchen", nullptr, "Suchen und Ersetzen", nullptr},
        {1, 5, "Ersetzen", nullptr, "Suchen und Ersetzen", nullptr},
        {1, 6, "Quelltext ausrichten",
         [&](MainWnd& m) {
             m.editor.openFile("<new>c");
             editorWith(m, unformatted);
         },
         nullptr,
         [](MainWnd& m) { return editorText(m).find("\r\nreturn 0;") == std::string::npos; }},
        {1, 10, "Lesezeichen umschalten", [](MainWnd& m) { m.editor.cursor.setPosition(1, 0); }, nullptr,
         [](MainWnd& m) { return bookmarks(m) == 1; }},
        {1, 12, "Zum vorhergehenden Lesezeichen", [](MainWnd& m) { m.editor.cursor.setPosition(3, 0); }, nullptr,
         [](MainWnd& m) { return m.editor.cursor.row == 1; }},
        {1, 13, "Zum nächsten Lesezeichen", [](MainWnd& m) { m.editor.cursor.setPosition(0, 0); }, nullptr,
         [](MainWnd& m) { return m.editor.cursor.row == 1; }},
        {1, 11, "Alle Lesezeichen entfernen", nullptr, nullptr, [](MainWnd& m) { return bookmarks(m) == 0; }},
        {1, 9, "Testen", nullptr, nullptr, [](MainWnd& m) { return m.getMode() == MainWnd::Mode::test; }},
        {2, 0, "Einstellungen", nullptr, nullptr, [](MainWnd& m) { return m.getMode() == MainWnd::Mode::settings; }},
        {2, 1, "Fuse- und Lock-Bits", nullptr, nullptr, [](MainWnd& m) { return m.getMode() == MainWnd::Mode::fuse; }},
        {2, 2, "auf Updates prüfen", nullptr, nullptr, [this](MainWnd&) { return !boxes.empty(); }},
        {3, 0, "Hilfe zum Pendrix", nullptr, nullptr, [&](MainWnd&) { return helpOpened("/pendrix_hilfe.html"); }},
        {3, 1, "Sprach Referenz", nullptr, nullptr, [&](MainWnd&) { return helpOpened("/avr_c_hilfe.html"); }},
        {3, 2, "Telbo-Board Referenz", nullptr, nullptr, [&](MainWnd&) { return helpOpened("/avr_boards_hilfe.html"); }},
        {3, 3, "Über Pendrix", nullptr, nullptr, shows("about.htm")},
    };
    for (const MenuCase& c : cases) {
        if (c.before)
            c.before(w());
        int button = w().menubar.menus.getKeyAt(c.menu);
        SRect rect;
        ASSERT_TRUE(loop([&] { return (rect = w().menubar.getButtonRect(button)).width > 0; }));
        SPoint at = w().menubar.clientToScreen(SPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
        DialogKeys keys;
        keys.then([&] { return w().menubar.activeButton == button && w().menubar.hook; });
        for (int i = 0; i <= c.item; ++i)
            keys.then([] {
                xinput::press(XK_Down);
                return true;
            });
        keys.then([] {
            xinput::press(XK_Return);
            return true;
        });
        if (c.dialog) {
            keys.then([&] { return xinput::shownWindowTitled(c.dialog, true); });
            keys.then([&] {
                xinput::press(XK_Escape);
                return true;
            });
        }
        xinput::moveTo(at.x, at.y);
        xinput::button(1, true);
        xinput::button(1, false);
        EXPECT_TRUE(loop([&] { return keys.done() && (!c.done || c.done(w())); }, 20000))
            << c.name << ": " << editorText(w()) << " mode " << int(w().getMode());
        if (c.dialog) {
            EXPECT_TRUE(loop([&] { return !xinput::shownWindowTitled(c.dialog, false); })) << c.name;
        }
        ASSERT_TRUE(loop([&] { return w().menubar.hook == nullptr; })) << c.name;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("keine Adresse"), std::string::npos) << boxes[0];
}

}  // namespace
