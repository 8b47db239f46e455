// The main window under Xvfb: its start on the welcome page, its modes with the tool buttons, and
// every key and menu entry reaching its command through real input.
#include "TELBO_UTILS/AvrMcuXml.h"
#include "gui/SClipboard.h"
#include "support/Later.h"
#include "MainWindowFixture.h"

namespace {

using namespace mainwndtest;

class MainWndTest : public MainWindowFixture {
protected:
    // The window in mode from with an empty untitled assembler file; the pane that has the keys.
    SWindow& startIn(MainWnd::Mode from)
    {
        MainWnd& m = w();
        m.codeWizard.shown = m.fusePage.shown = m.settingsPage.shown = m.outputWindow.shown = 0;
        m.welcomePage.shown = from == MainWnd::Mode::welcome;
        m.toolbar.setButtonState(ID_BUTTON_TEST, TBSTATE_ENABLED);
        m.editor.openFile("<new>");
        m.layoutPanes();
        if (from == MainWnd::Mode::test)
            m.toolbar.checkButton(ID_BUTTON_TEST, 1);
        if (from == MainWnd::Mode::settings) {
            int loads = m.settingsPage.getFinishedLoads();
            m.toolbar.checkButton(ID_BUTTON_SETTINGS, 1);
            waitForLoad(m.settingsPage, loads);
        }
        EXPECT_EQ(m.getMode(), from);
        xinput::focusFollowsPointer();
        pointAtWindow();
        switch (from) {
        case MainWnd::Mode::welcome: return m.welcomePage;
        case MainWnd::Mode::test: return m.testPage;
        case MainWnd::Mode::settings: return m.settingsPage;
        default: return m.editor;
        }
    }
};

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

// A key of the menus, the tool tips and the main window's key handler, typed into the pane that
// has the keys in the mode from, and what shows that it reached its handler: a dialog titled so
// (closed with Escape), the message box asked before it, done() holding.
struct KeyCase {
    const char* name;
    MainWnd::Mode from;
    KeySym key;
    std::vector<KeySym> modifiers;
    std::function<void(MainWnd&)> before;
    const char* dialog;
    std::function<bool(MainWnd&)> done;
    const char* box = nullptr;
};

TEST_F(MainWndTest, EveryKeyReachesItsHandlerFromThePagesAndFromTheEditor)
{
    using Mode = MainWnd::Mode;
    using Step = std::function<void(MainWnd&)>;
    using Check = std::function<bool(MainWnd&)>;
    open();

    // What the rows prepare.
    Step splitView = [](MainWnd& m) {
        m.outputWindow.shown = 1;
        m.layoutPanes();
    };
    Step changedUntitled = [](MainWnd& m) {
        m.editor.setWindowText("nop");
        m.editor.modified = 1;
    };
    auto text = [](const char* text) { return [text](MainWnd& m) { m.editor.setWindowText(text); }; };
    Step typedOver = [](MainWnd& m) {
        m.editor.setWindowText("nop");
        m.editor.insertText("x", 1);
    };
    auto selected = [](const char* text) {
        return [text](MainWnd& m) {
            m.editor.setWindowText(text);
            m.editor.selectAll();
        };
    };
    auto clipboard = [](const char* text) { return [text](MainWnd&) { SClipboard::setText(text); }; };
    Step unformattedC = [](MainWnd& m) {
        m.editor.openFile("<new>c");
        m.editor.setWindowText("int main(void)\n{\nreturn 0;\n}");
    };
    // Four rows, one of them bookmarked (-1: none), the caret on another.
    auto fourRows = [](int bookmarked, int caret) {
        return [bookmarked, caret](MainWnd& m) {
            m.editor.setWindowText("a\nb\nc\nd");
            if (bookmarked >= 0)
                m.editor.document.lines.getAt(bookmarked).bookmark = 1;
            m.editor.cursor.setPosition(caret, 0);
        };
    };
    int loads = 0;
    Step countLoads = [&](MainWnd& m) { loads = m.settingsPage.getFinishedLoads(); };
    Step paneOutOfPlace = [](MainWnd& m) { m.editor.setWindowRect(0, 0, 50, 50, 1); };

    // What shows that a handler ran.
    auto inMode = [](Mode mode) { return [mode](MainWnd& m) { return m.getMode() == mode; }; };
    Check editorAlone = [](MainWnd& m) { return m.getMode() == Mode::editor && !m.outputWindow.shown; };
    // Nothing happened once the keys are up: the output pane is still there.
    Check nothing = [this](MainWnd& m) {
        return keysUp == 2 && m.getMode() == Mode::editor && IsWindowVisible(m.outputWindow.handle);
    };
    Check newFilePage = [this](MainWnd& m) {
        return m.getMode() == Mode::welcome && pageUrl(m.welcomePage).find("datei_neu.htm") != std::string::npos;
    };
    Check loadedAgain = [&](MainWnd& m) {
        return m.settingsPage.getFinishedLoads() > loads && m.getMode() == Mode::settings;
    };
    Check laidOut = [](MainWnd& m) { return m.getMode() == Mode::editor && m.editor.getWindowRect(0).x == 210; };
    auto help = [](const char* page) {
        return [page](MainWnd&) { return readAll(browserLog).find(page) != std::string::npos; };
    };
    auto textIs = [](const char* text) { return [text](MainWnd& m) { return editorText(m) == text; }; };
    Check selection = [](MainWnd& m) { return m.editor.cursor.hasSelection != 0; };
    Check copied = [](MainWnd&) { return str(SClipboard::getText()).rfind("nop", 0) == 0; };
    Check cut = [](MainWnd& m) { return editorText(m).find("nop") == std::string::npos; };
    // The search window's page, as its page buttons show it.
    auto page = [](int SSearchDialog::*button) {
        return [button](MainWnd& m) {
            SSearchDialog& dialog = m.editor.searchDialog;
            int state = dialog.toolbar.getButtonState(dialog.*button);
            return state != -1 && (state & TBSTATE_CHECKED);
        };
    };
    Check formatted = [](MainWnd& m) { return editorText(m).find("\nreturn 0;") == std::string::npos; };
    Check secondBookmarked = [](MainWnd& m) { return bookmarks(m) == 1 && m.editor.document.lines.getAt(1).bookmark; };
    Check noBookmark = [](MainWnd& m) { return bookmarks(m) == 0; };
    Check onSecond = [](MainWnd& m) { return m.editor.cursor.row == 1; };

    const char* saveAs = "Quellcodedatei speichern unter";
    const char* search = "Suchen und Ersetzen";
    const char* openDialog = "Quellcodedatei öffnen";
    const char* askToSave = "Sollen die Änderungen gespeichert werden?";
    const KeySym ctrl = XK_Control_L, shift = XK_Shift_L;
    const KeyCase cases[] = {
        {"Esc", Mode::welcome, XK_Escape, {}, splitView, nullptr, editorAlone},
        // Ctrl with a key the main window has no command for is taken and does nothing.
        {"Strg+Esc", Mode::editor, XK_Escape, {ctrl}, splitView, nullptr, nothing},
        // A changed untitled file: the build asks for its name first.
        {"F5", Mode::test, XK_F5, {}, changedUntitled, saveAs, inMode(Mode::editor)},
        {"Strg+F5", Mode::test, XK_F5, {ctrl}, changedUntitled, saveAs, inMode(Mode::editor)},
        {"F7, welcome page", Mode::welcome, XK_F7, {}, nullptr, nullptr, inMode(Mode::test)},
        {"F7, test page", Mode::test, XK_F7, {}, nullptr, nullptr, inMode(Mode::editor)},
        {"Strg+N", Mode::editor, XK_n, {ctrl}, nullptr, nullptr, newFilePage},
        {"Strg+S", Mode::editor, XK_s, {ctrl}, changedUntitled, saveAs, nullptr},
        {"Strg+O", Mode::editor, XK_o, {ctrl}, changedUntitled, openDialog, nullptr, askToSave},
        {"Umsch+Strg+S", Mode::editor, XK_s, {ctrl, shift}, nullptr, saveAs, nullptr},
        // The key follows the settings button and leaves it as it is: the page shown loads again,
        // and in the editor the window is laid out again, which puts a pane out of place back.
        {"Umsch+Strg+O, settings page", Mode::settings, XK_o, {ctrl, shift}, countLoads, nullptr, loadedAgain},
        {"Umsch+Strg+O, editor", Mode::editor, XK_o, {ctrl, shift}, paneOutOfPlace, nullptr, laidOut},
        {"F1", Mode::welcome, XK_F1, {}, nullptr, nullptr, help("/resources/pendrix_hilfe.html")},
        {"Umsch+F1", Mode::welcome, XK_F1, {shift}, nullptr, nullptr, help("/resources/avr_boards_hilfe.html")},
        // An untitled assembler file.
        {"Strg+F1", Mode::editor, XK_F1, {ctrl}, nullptr, nullptr, help("/resources/avr_asm_hilfe.html")},
        {"Umsch+Strg+F1", Mode::test, XK_F1, {ctrl, shift}, nullptr, nullptr, help("/resources/pendrix_hilfe.html")},
        // The editor's own keys, which the menus name.
        {"Strg+P", Mode::editor, XK_p, {ctrl}, text("nop"), "Druckvorschau", nullptr},
        {"Strg+Z", Mode::editor, XK_z, {ctrl}, typedOver, nullptr, textIs("nop")},
        // A last empty line: the last character of a last line stays out of the selection.
        {"Strg+A", Mode::editor, XK_a, {ctrl}, text("nop\n"), nullptr, selection},
        {"Strg+C", Mode::editor, XK_c, {ctrl}, selected("nop\n"), nullptr, copied},
        {"Strg+X", Mode::editor, XK_x, {ctrl}, selected("nop\n"), nullptr, cut},
        {"Strg+V", Mode::editor, XK_v, {ctrl}, clipboard("pause"), nullptr, textIs("pause")},
        {"Strg+H", Mode::editor, XK_h, {ctrl}, nullptr, search, page(&SSearchDialog::replacePageButton)},
        {"Strg+F", Mode::editor, XK_f, {ctrl}, nullptr, search, page(&SSearchDialog::searchPageButton)},
        {"Umsch+Strg+A", Mode::editor, XK_a, {ctrl, shift}, unformattedC, nullptr, formatted},
        {"Strg+F2", Mode::editor, XK_F2, {ctrl}, fourRows(-1, 1), nullptr, secondBookmarked},
        {"Strg+Umsch+F2", Mode::editor, XK_F2, {ctrl, shift}, fourRows(1, 0), nullptr, noBookmark},
        {"Umsch+F2", Mode::editor, XK_F2, {shift}, fourRows(1, 3), nullptr, onSecond},
        {"F2", Mode::editor, XK_F2, {}, fourRows(1, 0), nullptr, onSecond},
    };
    for (const KeyCase& c : cases) {
        SWindow& keysGoTo = startIn(c.from);
        if (c.before)
            c.before(w());
        ASSERT_TRUE(loop([&] { return GetFocus() == keysGoTo.handle || IsChild(keysGoTo.handle, GetFocus()); }))
            << c.name << ": the keys go elsewhere";
        boxes.clear();
        writeAll(browserLog, "");
        DialogKeys keys;
        if (c.dialog) {
            keys.then([&] { return xinput::shownWindowTitled(c.dialog, true); });
            keys.then([] {
                xinput::press(XK_Escape);
                return true;
            });
        }
        keysUp = 0;
        type(c.key, c.modifiers);
        EXPECT_TRUE(loop(
            [&] {
                return keys.done() && (!c.dialog || !xinput::shownWindowTitled(c.dialog, false)) &&
                       (!c.done || c.done(w()));
            },
            20000))
            << c.name << ": mode " << int(w().getMode()) << ", text " << editorText(w());
        EXPECT_EQ(boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.name;
    }
}

// A menu entry, chosen with the pointer on its menu and the arrow keys, and what shows it ran: a
// dialog titled so (closed with Escape), or done() holding.
struct MenuCase {
    int menu, item;  // the item counted without separators
    const char* name;
    std::function<void(MainWnd&)> before;
    const char* dialog;
    std::function<bool(MainWnd&)> done;
};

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
        keys.chooseMenuEntry([&] { return w().menubar.activeButton == button && w().menubar.hook; }, c.item);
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
