// The main window while a build runs, through real input: the greyed tool bar through every
// layout, each command it stands for refused from its button, its menu entry and its key; and a
// source link of the finished build's report, clicked, leaving the keyboard in the editor there.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "KIV_EVENT/SEvent.h"
#include "TELBO_BRENNIX_PKG/BrennixConfig.h"
// Last: it brings Xlib, whose macros clash with names above.
#include "MainWindowFixture.h"

namespace {

using namespace mainwndtest;

const char refusal[] = "Es läuft bereits ein Auftrag";

class MainWndBuildingTest : public MainWindowFixture {
protected:
    // The pane's "X" asks the application's main window for a layout.
    void TearDown() override
    {
        application.mainWindow = nullptr;
        MainWindowFixture::TearDown();
    }

    void openWindow()
    {
        open();
        application.mainWindow = window.get();
    }

    // A programming setting, as the settings page stores it: through the workflow's bus.
    void setSetting(const char* key, const std::string& value)
    {
        SEvent event;
        event.eventClass = BrennixConfig::eventClass;
        event.code = BrennixConfig::eventSet;
        event.text = (key + ("=" + value)).c_str();
        ASSERT_EQ(w().worker.sendEvent(&event), 1);
    }

    // The C source at name in the test's folder, open in the editor, which has the keys (the
    // question whether to format it is answered no).
    void openSource(const std::string& name, const std::string& text)
    {
        writeAll(folder / name, text);
        ASSERT_EQ(w().openFileByPath((folder / name).c_str()), 1);
        boxes.clear();
        w().layoutPanes();
        pointAtWindow();
        ASSERT_TRUE(loop([&] { return w().editor.hasFocus() != 0; })) << "the keys go elsewhere";
    }

    std::string paneText() { return runScript(w().outputWindow.view, "document.body ? document.body.innerText : ''"); }

    int refusals()
    {
        return std::stoi(runScript(w().outputWindow.view, "String((document.body.innerText.match(/" +
                                                              std::string(refusal) + "/g) || []).length)"));
    }
};

// A build whose compiler prints its error and then works on until it is cancelled.
TEST_F(MainWndBuildingTest, WhileABuildRunsTheGreyedToolBarsCommandsAreRefusedFromEveryPlace)
{
    openWindow();
    std::filesystem::create_directories(folder / "kette/bin");
    writeAll(folder / "kette/bin/avr-gcc",
             "#!/bin/sh\nprintf 'gehalten.c:2:1: error: Der Compiler arbeitet noch\\n' >&2\nexec tail -f /dev/null\n");
    chmod((folder / "kette/bin/avr-gcc").c_str(), 0755);
    setSetting("winavrPath", folder / "kette");
    openSource("gehalten.c", "// Prozessor: ATmega8\nint main(void) { return 0; }\n");
    const SString path = w().editor.getFilePath();

    // Mode, page and buttons agree with a running build, and its report is still there.
    auto agree = [&](const std::string& name, bool paneShown = true) {
        EXPECT_EQ(w().getMode(), MainWnd::Mode::editor) << name;
        EXPECT_FALSE(visible(w().testPage)) << name;
        EXPECT_EQ(buttonStates(), "---------") << name;
        EXPECT_EQ(w().outputWindow.shown, paneShown ? 1 : 0) << name;
        EXPECT_TRUE(visible(w().editor)) << name;
        EXPECT_EQ(str(w().editor.getFilePath()), str(path)) << name;
        EXPECT_NE(paneText().find("Der Compiler arbeitet noch"), std::string::npos) << name << ": " << paneText();
        for (const char* dialog : {"Quellcodedatei öffnen", "Quellcodedatei speichern unter", "Druckvorschau"})
            EXPECT_FALSE(xinput::shownWindowTitled(dialog, false)) << name << ": " << dialog;
        return true;
    };
    // Each layout: the editor moved out of place is put back, and the bar stays grey.
    auto outOfPlace = [&] {
        w().editor.setWindowRect(0, 0, 50, 50, 1);
        return true;
    };
    auto laidOut = [&] { return w().editor.getWindowRect(0).x == 210; };

    DialogKeys steps;
    steps.then([&] { return w().isBusy() && paneText().find("Der Compiler arbeitet noch") != std::string::npos; });
    steps.then([&] { return agree("gestartet"); });
    steps.then(outOfPlace);
    steps.then([&] {
        SRect close = w().outputWindow.closeButton.getWindowRect(1);
        xinput::click(nullptr, close.x + close.width / 2, close.y + close.height / 2);
        return true;
    });
    steps.then(laidOut);
    steps.then([&] { return agree("X"); });
    // Rows that reach the right side: the menu bar, the tool bar, the editor's scroll bar and the
    // pane's title left of its "X"; each shows at the new right side what it showed at the old.
    struct Row {
        int y, inset;
    };
    std::vector<Row> rows;
    std::vector<COLORREF> atRightSide;
    auto rightSide = [&](int right) {
        std::vector<COLORREF> shown;
        for (const Row& row : rows)
            shown.push_back(xinput::pixel(w().handle, right - row.inset, row.y));
        return shown;
    };
    steps.then([&] {
        auto middleOf = [&](SWindow& part) {
            SRect onScreen = part.getWindowRect(1);
            return w().screenToClient(SPoint(onScreen.x, onScreen.y + onScreen.height / 2));
        };
        int right = w().getClientRect().width;
        SPoint close = middleOf(w().outputWindow.closeButton);
        rows = {{middleOf(w().menubar).y, 5},
                {middleOf(w().toolbar).y, 5},
                {middleOf(w().editor).y, 5},
                {close.y, right - close.x + w().outputWindow.closeButton.getWindowRect(0).width / 2 + 3}};
        // Read until two reads agree: the layout after the "X" may not have been painted yet.
        std::vector<COLORREF> shown = rightSide(right);
        bool settled = shown == atRightSide;
        atRightSide = shown;
        return settled;
    });
    int width = 0;
    steps.then([&] {
        char title[256] = "";
        GetWindowText(w().handle, title, sizeof title);
        std::vector<Window> shown = xinput::titledWindows(title);
        if (shown.empty())
            return false;
        SRect frame = w().getWindowRect(1);
        width = frame.width + 40;
        XResizeWindow(xinput::display(), shown.back(), static_cast<unsigned>(width),
                      static_cast<unsigned>(frame.height));
        XFlush(xinput::display());
        return true;
    });
    steps.then([&] { return w().getClientRect().width == width && w().editor.getWindowRect(0).width == width - 210; });
    // Five seconds for the screen to show it; past them the failure lets the steps go on.
    steps.then([&, since = std::chrono::steady_clock::time_point()]() mutable {
        if (since == std::chrono::steady_clock::time_point())
            since = std::chrono::steady_clock::now();
        if (rightSide(width) == atRightSide)
            return true;
        bool late = std::chrono::steady_clock::now() - since > std::chrono::seconds(5);
        if (late)
            ADD_FAILURE() << "the strip the resize uncovered does not show the new layout";
        return late;
    });
    steps.then([&] {
        xinput::screenshot(w().handle, "build-running-resized");
        return agree("Größe");
    });

    // Greyed buttons take no click.
    for (int id : {ID_BUTTON_NEW, ID_BUTTON_OPEN, ID_BUTTON_SAVE, ID_BUTTON_PRINT, ID_BUTTON_BURN, ID_BUTTON_TEST,
                   ID_BUTTON_SETTINGS, ID_BUTTON_FUSE, ID_BUTTON_EXIT})
        steps.then([&, id] {
            int before = refusals();
            clickButton(id);
            xinput::settle();
            EXPECT_EQ(refusals(), before) << "button " << id;
            return agree("Knopf " + std::to_string(id));
        });

    // Each menu entry of a greyed button: the refusal in the pane, nothing else.
    struct MenuEntry {
        int menu, item;  // the item counted without separators
        const char* name;
    };
    const MenuEntry entries[] = {
        {0, 0, "Neu"},
        {0, 1, "Öffnen"},
        {0, 2, "Speichern"},
        {0, 3, "Speichern unter"},
        {0, 4, "Drucken"},
        {0, 5, "Beenden"},
        {1, 8, "Erstellen und Brennen"},
        {1, 9, "Testen"},
        {2, 0, "Einstellungen"},
        {2, 1, "Fuse- und Lock-Bits"},
    };
    int expected = 0;
    for (const MenuEntry& entry : entries) {
        int button = w().menubar.menus.getKeyAt(entry.menu);
        steps.then([&, button] {
            expected = refusals() + 1;
            SRect rect = w().menubar.getButtonRect(button);
            SPoint at = w().menubar.clientToScreen(SPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
            // Nothing pumped here: the menu's own loop runs the next steps.
            XTestFakeMotionEvent(xinput::display(), -1, at.x, at.y, CurrentTime);
            XTestFakeButtonEvent(xinput::display(), 1, True, CurrentTime);
            XTestFakeButtonEvent(xinput::display(), 1, False, CurrentTime);
            XFlush(xinput::display());
            return true;
        });
        steps.chooseMenuEntry([&, button] { return w().menubar.activeButton == button && w().menubar.hook; }, entry.item);
        steps.then([&] { return w().menubar.hook == nullptr && refusals() == expected; });
        steps.then([&, entry] { return agree(entry.name); });
    }

    // Each key of a greyed button, typed into the editor.
    steps.then([&] {
        xinput::click(w().editor.handle, 40, 40);
        return true;
    });
    steps.then([&] { return w().editor.hasFocus() != 0; });
    struct Key {
        const char* name;
        KeySym key;
        std::vector<KeySym> modifiers;
    };
    const Key keys[] = {
        {"Strg+N", XK_n, {XK_Control_L}},
        {"Strg+O", XK_o, {XK_Control_L}},
        {"Strg+S", XK_s, {XK_Control_L}},
        {"Umsch+Strg+S", XK_s, {XK_Control_L, XK_Shift_L}},
        {"Strg+P", XK_p, {XK_Control_L}},
        {"F5", XK_F5, {}},
        {"Strg+F5", XK_F5, {XK_Control_L}},
        {"F7", XK_F7, {}},
        {"Umsch+Strg+O", XK_o, {XK_Control_L, XK_Shift_L}},
    };
    for (const Key& key : keys) {
        steps.then([&, key] {
            expected = refusals() + 1;
            type(key.key, key.modifiers);
            return true;
        });
        steps.then([&] { return refusals() == expected; });
        steps.then([&, key] { return agree(key.name); });
    }

    // Escape hides the pane, and the bar stays grey.
    steps.then(outOfPlace);
    steps.then([] {
        xinput::press(XK_Escape);
        return true;
    });
    steps.then(laidOut);
    steps.then([&] { return agree("Esc", false); });
    steps.then([&] {
        w().outputWindow.view.cancelRun();
        return true;
    });

    type(XK_F5);
    EXPECT_TRUE(loop([&] { return steps.done() && !w().isBusy(); }, 60000));
    EXPECT_TRUE(steps.done()) << "steps left";
    EXPECT_EQ(refusals(), static_cast<int>(std::size(entries) + std::size(keys)));
    EXPECT_TRUE(boxes.empty()) << boxes[0];

    // The build has ended: the editor with every button back.
    EXPECT_EQ(w().getMode(), MainWnd::Mode::editor);
    EXPECT_FALSE(visible(w().testPage));
    EXPECT_EQ(buttonStates(), "ooooooooo");
}

// The pane takes the click on the link; what the user types next belongs in the editor.
TEST_F(MainWndBuildingTest, AClickedSourceLinkLeavesTheKeyboardInTheEditorAtItsLine)
{
    openWindow();
    setSetting("winavrPath", "/usr");
    openSource("kaputt.c", "// Prozessor: ATmega8\n#error kaputt\nint main(void) { return 0; }\n");
    type(XK_F5);
    ASSERT_TRUE(loop([&] { return !w().isBusy() && paneText().find("kaputt") != std::string::npos; }, 60000))
        << paneText();
    ASSERT_TRUE(visible(w().outputWindow));
    clickLink(w().outputWindow.view, "a[href='tumo:kaputt.c:2']");
    ASSERT_TRUE(loop([&] { return w().editor.cursor.row == 1; })) << "the editor is at the line";
    for (KeySym key : {XK_a, XK_b, XK_c})
        type(key);
    EXPECT_TRUE(loop([&] { return str(w().editor.document.lines.getAt(1)).rfind("abc#error", 0) == 0; }))
        << str(w().editor.document.lines.getAt(1));
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

}  // namespace
