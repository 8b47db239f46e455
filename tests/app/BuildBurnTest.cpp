// F5 and Ctrl+F5 typed into the editor: the source saved, built with the real tool chain and burnt
// by avrdude into simulated boards, the pane green or red, and a second job or closing refused
// while the burn runs.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AppDesktop.h"
#include "MainWndFixture.h"
#include "platform/WavePlayer.h"
#include "rig/SimBoard.h"
#include "support/RunTool.h"
#include "support/WindowManager.h"
#include "timer/STimerEvent.h"
// Xlib last: its macros clash with the names above
#include "platform/Gdi.h"
// Xlib calls its display type Display, the name of the test page's data views' base class.
#define Display XlibDisplay
#include "support/XInput.h"
#undef Display
#include "support/DialogKeys.h"

namespace {

const char green[] = "rgb(160, 255, 160)";
const char red[] = "rgb(255, 160, 160)";

rig::SimBoard::Config bootloaderBoard(const char* mcu, const std::string& bootloader)
{
    rig::SimBoard::Config config;
    config.mcu = mcu;
    config.images = {bootloader};
    return config;
}

rig::SimBoard::Config stk500v2Programmer()
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer(), "--protocol", "stk500v2", "--chip", "atmega8"};
    return config;
}

std::string begin(const std::vector<uint8_t>& memory, size_t size)
{
    return std::string(memory.begin(), memory.begin() + std::min(size, memory.size()));
}

class BuildBurnTest : public MainWndFixture {
protected:
    static void SetUpTestSuite()
    {
        MainWndFixture::SetUpTestSuite();
        ASSERT_TRUE(windowManager.start(DisplayString(xinput::display()), appFixture("twmrc")))
            << "twm is needed";
    }
    static void TearDownTestSuite()
    {
        windowManager.stop();
        MainWndFixture::TearDownTestSuite();
    }

    void SetUp() override
    {
        setenv("PENDRIX_SOUND_DEVICE", ("file:FILE=" + work / "klang.raw" + ",FORMAT=raw").c_str(), 1);
        MainWndFixture::SetUp();
        // The application's tick, which brings the burn's report into the pane.
        tick = SetTimer(nullptr, 0, 10, SApplication::timerProc);
        // The settings name another processor and board: the directives must win.
        setSetting("mcu", "ATtiny13");
        setSetting("board", "usbasp");
        boxAnswer = IDYES;
    }
    void TearDown() override
    {
        KillTimer(nullptr, tick);
        MainWndFixture::TearDown();
        setenv("PENDRIX_SOUND_DEVICE", appdesktop::soundDevice.c_str(), 1);
    }

    // The fixture under name in the work folder, with head in front of it, opened.
    std::string openWithHead(const std::string& fixture, const std::string& name, const std::string& head)
    {
        std::string path = work / name;
        writeBytes(path, head + readBytes(appFixture(fixture)));
        EXPECT_EQ(mainWnd.editor.openFile(path.c_str()), 1);
        return path;
    }

    // A click into the editor, once twm has framed and placed the window and the program knows
    // where: aimed before, the click lands on the desktop, and the keyboard follows the pointer there.
    bool clickIntoEditor()
    {
        if (!xinput::pumpUntil([&] { return xinput::shownWhereTold(mainWnd.handle); }, 10000))
            return false;
        xinput::focusFollowsPointer();
        xinput::click(mainWnd.editor.handle, 40, 40);
        return xinput::pumpUntil([&] { return mainWnd.editor.hasFocus() != 0; }, 10000);
    }

    // The key typed into the editor; true once the pane has its final colour.
    bool buildWith(std::initializer_list<KeySym> modifiers)
    {
        if (!clickIntoEditor())
            return false;
        xinput::tap(XK_F5, modifiers);
        return xinput::pumpUntil([&] { return colour() == green || colour() == red; }, 120000);
    }

    std::string colour()
    {
        return mainWnd.isBusy() ? "" : script("document.body ? getComputedStyle(document.body).backgroundColor : ''");
    }

    // The code the chip's flash must begin with: the build's file as avr-objcopy writes it raw.
    std::string flashOf(const std::string& file, const char* format)
    {
        std::string out = work / "erwartet.bin";
        EXPECT_EQ(runTool({"avr-objcopy", "-I", format, "-O", "binary", "-R", ".eeprom", file, out}), 0);
        return readBytes(out);
    }

    // The bytes the sound device got, once the sound has ended.
    std::string sound()
    {
        EXPECT_TRUE(xinput::pumpUntil([] { return !platform::soundPlaying(); }, 5000));
        return readBytes(work / "klang.raw");
    }

    static std::string wavePcm(const char* name)
    {
        return readBytes(sourceTree() + "/resources/" + name).substr(44);
    }

    static inline testsupport::WindowManager windowManager;
    UINT_PTR tick = 0;
};

TEST_F(BuildBurnTest, F5BuildsAndBurnsEachLanguageAsItsDirectivesSay)
{
    struct Road {
        const char* fixture;
        const char* name;
        const char* directives;  // the port follows
        rig::SimBoard::Config board;
        bool control;
        const char* burnt;  // the file that reaches the flash, and its format
        const char* format;
    } roads[] = {
        {"blink.c", "blink.c", "// Prozessor: atmega328p\n// Programmer: arduino\n// Port: ",
         bootloaderBoard("atmega328p", rig::SimBoard::firmware("optiboot_atmega328.hex")), false, "blink.elf", "elf32-avr"},
        {"blink.asm", "blink.asm", "; Prozessor: ATmega8\n; Programmer: stk500v2\n; Fuses: lfuse=0xE4\n; Port = ",
         stk500v2Programmer(), true, "blink.hex", "ihex"},
        {"blink.s", "blink2560.s", "; mcu: ATmega2560\n; Programmer: wiring\n; Port: ",
         bootloaderBoard("atmega2560", rig::SimBoard::stk500v2Mega2560()), false, "blink2560.elf", "elf32-avr"},
    };
    for (Road& road : roads) {
        SCOPED_TRACE(road.name);
        rig::SimBoard board(road.board);
        ASSERT_TRUE(board.start()) << board.error();
        openWithHead(road.fixture, road.name, road.directives + board.port() + "\n");
        boxes.clear();
        ASSERT_TRUE(buildWith(road.control ? std::initializer_list<KeySym>{XK_Control_L} : std::initializer_list<KeySym>{}));
        EXPECT_EQ(colour(), green) << paneText() << board.log();
        ASSERT_EQ(board.stop(), 0) << board.log();
        std::string expected = flashOf(work / road.burnt, road.format);
        ASSERT_GT(expected.size(), 8u);
        EXPECT_EQ(begin(board.flash(), expected.size()), expected);
        std::string text = plain(paneText());
        EXPECT_NE(text.find("Flash ... erfolgreich"), std::string::npos) << text;
        EXPECT_LT(text.find("compilieren ..."), text.find("Flash ... erfolgreich")) << text;
        // The burn's "OK" in its large bold letters.
        EXPECT_EQ(script("(f => f ? f.textContent + ' ' + Math.round(parseFloat(getComputedStyle(f).fontSize)) + "
                         "' ' + getComputedStyle(f).fontWeight : 'keine')(document.querySelector('font'))"),
                  "OK 21 900")
            << paneHtml();
        EXPECT_EQ(mainWnd.getMode(), road.control ? MainWnd::Mode::editor : MainWnd::Mode::test);
        if (road.control) {
            // the fuse directive reached the chip, after the burn's question
            EXPECT_EQ(board.fuses().at(0), 0xE4);
            EXPECT_EQ(begin(board.eeprom(), 3), std::string("\x01\x02\x03"));
            ASSERT_EQ(boxes.size(), 1u);
            xinput::settle();
            xinput::screenshot(mainWnd.handle, "f5-green");
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes[0];
        }
        if (road.name == std::string("blink.c")) {
            EXPECT_EQ(sound(), wavePcm("build_ok.wav"));
        }
        mainWnd.toolbar.checkButton(ID_BUTTON_TEST, 0);
    }
    EXPECT_EQ(str(mainWnd.settingsPage.getSetting("chkFuse")), "");
}

TEST_F(BuildBurnTest, ACompileErrorTurnsThePaneRedAndBurnsNothing)
{
    writeBytes(work / "err.elf", "alt");
    openWithHead("blink.c", "err.c", "// Prozessor: ATmega328P\n#error kaputt\n");
    ASSERT_TRUE(buildWith({}));
    EXPECT_EQ(colour(), red);
    std::string text = paneText();
    EXPECT_NE(text.find("kaputt"), std::string::npos) << text;
    EXPECT_EQ(text.find("linken ..."), std::string::npos) << text;
    EXPECT_EQ(text.find("vorbereiten"), std::string::npos) << "no burn: " << text;
    EXPECT_NE(paneHtml().find("tumo:err.c:2"), std::string::npos) << paneHtml();
    EXPECT_EQ(mainWnd.getMode(), MainWnd::Mode::editor) << "F5 shows the test page only after a success";
    EXPECT_EQ(sound(), wavePcm("build_fehler.wav"));
    xinput::settle();
    xinput::screenshot(mainWnd.handle, "f5-red");
}

TEST_F(BuildBurnTest, F5OnANewFileWhoseSaveDialogIsCancelledStartsNoBuild)
{
    rig::SimBoard board(bootloaderBoard("atmega328p", rig::SimBoard::firmware("optiboot_atmega328.hex")));
    ASSERT_TRUE(board.start()) << board.error();
    ASSERT_EQ(mainWnd.editor.openFile("<new>"), 1);
    std::string untitled = str(mainWnd.editor.getFilePath());
    mainWnd.outputWindow.view.write("vorher");
    ASSERT_TRUE(clickIntoEditor());
    std::string source = "// Prozessor: ATmega328P\n// Programmer: arduino\n// Port: " + board.port() +
                         "\nint main(void) { return 0; }\n";
    for (char c : source) {
        if (c == '\n')
            xinput::press(XK_Return);
        else
            xinput::typeSymbol(static_cast<KeySym>(c));
    }
    ASSERT_TRUE(xinput::pumpUntil([&] { return str(mainWnd.editor.document.lines.join("\n")) == source; }))
        << "[" << str(mainWnd.editor.document.lines.join("\n")) << "]";

    const char title[] = "Quellcodedatei speichern unter";
    {
        DialogKeys keys;
        keys.answer(title, {{XK_Escape, 0}}, "", false);
        xinput::press(XK_F5);
        ASSERT_TRUE(xinput::pumpUntil([&] { return keys.done() && !xinput::shownWindowTitled(title, false); }, 20000))
            << "the dialog took the Escape";
        xinput::settle();
    }
    // F5 left the test page, which hid the pane; the request ended at the save: it neither showed
    // nor cleared the pane, and nothing was built or burnt.
    EXPECT_FALSE(mainWnd.isBusy());
    EXPECT_EQ(str(mainWnd.editor.getFilePath()), untitled);
    EXPECT_EQ(mainWnd.editor.modified, 1);
    EXPECT_EQ(mainWnd.outputWindow.shown, 0);
    EXPECT_EQ(paneText(), "vorher");
    EXPECT_EQ(mainWnd.getMode(), MainWnd::Mode::editor);
    EXPECT_EQ(mainWnd.outputWindow.switchToTest, 0);
    EXPECT_TRUE(std::filesystem::is_empty(work.path)) << "no tool ran and no beep sounded";
    xinput::screenshot(mainWnd.handle, "f5-save-cancelled");

    // Saved under a name, Ctrl+F5 builds and burns and stays on the editor: the cancelled F5 left no
    // wish for the test page behind; F5 then builds again and shows the test page. The dialog starts
    // in the current folder: a path typed into it would open its completion list, which takes the
    // keys typed meanwhile.
    std::string path = work / "neu.c";
    work.runInside([&] {
        DialogKeys keys;
        keys.answer(title, {{XK_a, XK_Control_L}}, "neu.c", false);
        keys.then([] {
            XlibDisplay* display = xinput::display();
            testsupport::screenshot(display, DefaultRootWindow(display), 0, 0, DisplayWidth(display, 0),
                                    DisplayHeight(display, 0), "f5-save-dialog");
            return true;
        });
        keys.pressReturnUntil([&] { return !xinput::shownWindowTitled(title, false); });
        ASSERT_TRUE(buildWith({XK_Control_L}));
        EXPECT_TRUE(keys.done());
    });
    EXPECT_EQ(colour(), green) << paneText();
    EXPECT_EQ(str(mainWnd.editor.getFilePath()), path);
    EXPECT_EQ(readBytes(path), source);
    EXPECT_EQ(mainWnd.getMode(), MainWnd::Mode::editor);
    ASSERT_TRUE(buildWith({}));
    EXPECT_EQ(colour(), green) << paneText();
    EXPECT_EQ(mainWnd.getMode(), MainWnd::Mode::test);
    ASSERT_EQ(board.stop(), 0) << board.log();
    std::string expected = flashOf(work / "neu.elf", "elf32-avr");
    ASSERT_GT(expected.size(), 8u);
    EXPECT_EQ(begin(board.flash(), expected.size()), expected);
    mainWnd.toolbar.checkButton(ID_BUTTON_TEST, 0);
}

// Polls during the request and types the keys once the burn runs.
class DuringBurn : public STimerEvent {
public:
    DuringBurn(MainWnd& window) : window(window) { startTimer(20, 0, 0, 0); }
    void onTimer(int timerId, int, int, int) override
    {
        if (!window.worker.isBusy())
            return;
        stopTimer(timerId);
        xinput::tap(XK_F5);
        xinput::tap(XK_F4, {XK_Alt_L});
        typed = true;
    }
    MainWnd& window;
    bool typed = false;
};

TEST_F(BuildBurnTest, ASecondBuildAndClosingAreRefusedWhileTheBurnRuns)
{
    rig::SimBoard board(bootloaderBoard("atmega328p", rig::SimBoard::firmware("optiboot_atmega328.hex")));
    ASSERT_TRUE(board.start()) << board.error();
    openWithHead("blink.c", "blink.c", "// Prozessor: ATmega328P\n// Programmer: arduino\n// Port: " + board.port() + "\n");
    boxes.clear();
    DuringBurn keys(mainWnd);
    ASSERT_TRUE(buildWith({XK_Control_L}));
    EXPECT_TRUE(keys.typed);
    EXPECT_EQ(colour(), green) << paneText();
    // the keys came during the burn: the refusals are there once the queue has been drained
    ASSERT_TRUE(xinput::pumpUntil(
        [&] { return paneText().find("Es läuft bereits ein Auftrag") != std::string::npos && !boxes.empty(); }, 10000))
        << paneText();
    EXPECT_EQ(boxes, std::vector<std::string>{"Das Programm kann erst geschlossen werden, wenn der laufende Vorgang "
                                              "beendet ist."});
    EXPECT_TRUE(IsWindow(mainWnd.handle));
    ASSERT_EQ(board.stop(), 0);
}

}  // namespace
