// The fuse page under Xvfb with real clicks against the simulated programmers: reading the chip,
// changing options, writing and reading back; the questions before a write of values not read
// from the chip or of settings that lock ISP out, bits ISP cannot change, start values that are
// no byte, the refusal of the bootloader board and of avrdude's bootloaders, and commands that
// come while the programmer works.
#include "KIV_EVENT/SEvent.h"
#include "TELBO_BRENNIX_PKG/BrennixConfig.h"
#include "TELBO_BRENNIX_PKG/UsbRig.h"
#include "rig/SimBoard.h"
#include "timer/STimerEvent.h"

// They bring Xlib, whose macros clash with the names above: last, the fixture first.
#include "MainWindowFixture.h"

#include "ClickedBoxes.h"

namespace {

using namespace mainwndtest;

// A programmer peer with its chip, as the Worker's road tests start them.
rig::SimBoard::Config peer(const char* protocol, const char* chip, std::vector<std::string> extra = {})
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer(), "--chip", chip, "--protocol", protocol};
    config.peer.insert(config.peer.end(), extra.begin(), extra.end());
    return config;
}

// Runs the action once, from the message loop or a job's pump inside it, as soon as ready() holds.
class WhenReady : public STimerEvent {
public:
    WhenReady(std::function<bool()> ready, std::function<void()> action) : ready(ready), action(action)
    {
        startTimer(5, 0, 0, 0);
    }
    ~WhenReady() override { stopAllTimers(); }
    void onTimer(int, int, int, int) override
    {
        if (!done && ready()) {
            done = true;
            action();
        }
    }
    std::function<bool()> ready;
    std::function<void()> action;
    bool done = false;
};

class FusePageTest : public MainWindowFixture {
protected:
    FuseNLockBits& page() { return w().fusePage; }

    // The programming settings of the processor, board and port the page works with, as the
    // settings page leaves them: without the priority values of the last page or burn.
    void useBoard(const char* mcu, const char* board, const char* portKey, const std::string& port)
    {
        w().worker.config.set("mcu", mcu);
        w().worker.config.set("board", board);
        if (portKey)
            w().worker.config.set(portKey, port.c_str());
        SEvent clear;
        clear.eventClass = BrennixConfig::eventClass;
        clear.code = BrennixConfig::eventClearPriorities;
        w().worker.sendEvent(&clear);
    }

    // Escape leaves the welcome page; the fuse tool button pressed, until the page shows the
    // bytes of the model.
    void showFusePage()
    {
        pointAtWindow();
        type(XK_Escape);
        ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::editor; }));
        clickButton(ID_BUTTON_FUSE);
        ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::fuse && heads() != ""; }, 20000))
            << int(w().getMode()) << " " << str(page().errorText);
    }

    // A real click on the element the selector finds, brought into view first.
    void click(const std::string& selector)
    {
        runScript(page(), "document.querySelector(\"" + selector + "\").scrollIntoView({block: 'center'})");
        SPoint at = pagescript::centreOf(page(), selector);
        ASSERT_GE(at.x, 0) << selector;
        xinput::moveTo(at.x, at.y);
        xinput::button(1, true);
        xinput::button(1, false);
    }

    void clickCommand(const char* command) { click("a[href='kiv:cmd:fuse:" + std::string(command) + "']"); }

    // The byte's option page, chosen in its bit table.
    void showByte(const char* byte)
    {
        click(std::string("#BYTETABS td[id='") + byte + "'] b");
        ASSERT_TRUE(loop([&] { return runScript(page(), "document.querySelector('.seite.aktiv').dataset.byte") == byte; }));
    }

    // The input of the shown option whose text begins with text; "" when there is none.
    std::string optionId(const char* text)
    {
        return runScript(page(), std::string("(l => l ? l.htmlFor : '')(Array.from(document.querySelectorAll("
                                             "'.seite.aktiv label')).find(l => l.textContent.startsWith('") +
                                     text + "')))");
    }

    // A click on the shown option whose text begins with text.
    void clickOption(const char* text)
    {
        std::string id = optionId(text);
        ASSERT_NE(id, "") << text;
        click("input[id='" + id + "']");
    }

    void choose(const char* byte, const char* text)
    {
        showByte(byte);
        clickOption(text);
    }

    // The heads of the bit tables: "Low Fuse (0xE1) High Fuse (0xD9) Lockbits (0xFF)".
    std::string heads()
    {
        return runScript(page(), "Array.from(document.querySelectorAll('#BYTETABS table.bytetable td[colspan]'))"
                                 ".map(e => e.innerText.replace(/\\u00a0/g, ' ')).join(' ')");
    }

    std::string messages() { return runScript(page(), "document.getElementById('meldungen').innerText.trim()"); }

    // The window as the screen shows it once the page has painted its last change: the web
    // process paints on its own time, two frames after the change have been drawn.
    void screenshot(const std::string& name)
    {
        runScript(page(), "window.gemalt = false; requestAnimationFrame(() => requestAnimationFrame(() => "
                          "window.gemalt = true)); ''");
        EXPECT_TRUE(loop([&] { return runScript(page(), "String(window.gemalt)") == "true"; })) << name;
        xinput::settle();
        xinput::screenshot(w().handle, name.c_str());
    }

    // A real click on Schreiben, until the page has shown count boxes.
    void write(const std::vector<std::string>& shown, size_t count)
    {
        size_t before = shown.size();
        clickCommand("writeFuses");
        ASSERT_TRUE(loop([&] { return shown.size() >= before + count; }, 20000)) << shown.size();
        ASSERT_TRUE(loop([&] { return !w().worker.isBusy(); }, 20000));
    }

    bool boxShown(const std::string& text)
    {
        return std::find(boxes.begin(), boxes.end(), text) != boxes.end();
    }
};

// Brown-out level and boot size changed on the page reach the chip, and a read shows what it holds.
TEST_F(FusePageTest, ReadChangeWriteAndReadBackThroughTheProgrammers)
{
    const struct {
        const char* mcu;
        const char* board;
        const char* portKey;
        rig::SimBoard::Config peer;
        const char* read;
        const char* defaults;
        const char* brownOutByte;
        const char* brownOut;
        const char* bootSize;
        const char* written;
        std::vector<uint8_t> chip;
    } cases[] = {
        {"ATmega8",
         "stk500v2",
         "portStk500",
         peer("stk500v2", "atmega8"),
         "Low Fuse (0xE1) High Fuse (0xD9) Lockbits (0xFF)",
         "Low Fuse (0xE1) High Fuse (0xD9) Lockbits (0x3F)",
         "Low Fuse",
         "Brown-out-Schwelle 4,0 V",
         "Bootbereich 256 Worte",
         "Low Fuse (0x61) High Fuse (0xDD) Lockbits (0xFF)",
         {0x61, 0xDD, 0xFF, 0xFF}},
        {"ATmega328P",
         "kelvoUsbPro",
         "portKVU3",
         peer("pro", "atmega328p"),
         "Low Fuse (0x62) High Fuse (0xD9) Extended Fuse (0xFF) Lockbits (0xFF)",
         "Low Fuse (0x62) High Fuse (0xD9) Extended Fuse (0xFF) Lockbits (0x3F)",
         "Extended Fuse",
         "Brown-out-Erkennung bei 2,7 V",
         "Bootbereich 512 Worte",
         "Low Fuse (0x62) High Fuse (0xDD) Extended Fuse (0xFD) Lockbits (0xFF)",
         {0x62, 0xDD, 0xFD, 0xFF}},
        // No port stored: the KVU2 is the first bridge.
        {"ATmega328P",
         "kelvoUsb2",
         nullptr,
         programmer("kvu2"),
         "Low Fuse (0x62) High Fuse (0xD9) Extended Fuse (0xFF) Lockbits (0xFF)",
         "Low Fuse (0x62) High Fuse (0xD9) Extended Fuse (0xFF) Lockbits (0x3F)",
         "Extended Fuse",
         "Brown-out-Erkennung bei 4,3 V",
         "Bootbereich 1024 Worte",
         "Low Fuse (0x62) High Fuse (0xDB) Extended Fuse (0xFC) Lockbits (0xFF)",
         {0x62, 0xDB, 0xFC, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        rig::SimBoard board(c.peer);
        ASSERT_TRUE(board.start()) << board.error();
        std::unique_ptr<UsbBridges> bridges;
        if (std::string(c.board) == "kelvoUsb2") {
            bridges = std::make_unique<UsbBridges>();
            bridges->add("kelvoUsb2 Duo", board);
        }
        open();
        useBoard(c.mcu, c.board, c.portKey, board.port());
        // A start value of the settings that the chip does not hold.
        w().worker.config.set("fuseHigh", "C0");
        showFusePage();
        EXPECT_NE(heads().find("High Fuse (0xC0)"), std::string::npos) << heads();

        clickCommand("readHW");
        ASSERT_TRUE(loop([&] { return heads() == c.read; }, 20000)) << heads() << board.log();
        EXPECT_NE(runScript(page(), "document.getElementById('pleaseWait').style.display"), "") << "hidden again";
        if (std::string(c.mcu) == "ATmega8") {
            EXPECT_EQ(runScript(page(), "Array.from(document.querySelectorAll('table.leer td'))"
                                        ".map(td => td.textContent.trim()).join('|')"),
                      "OscCal 0 (RC-Oszillator 1 MHz):|161|OscCal 1 (RC-Oszillator 2 MHz):|178|"
                      "OscCal 2 (RC-Oszillator 4 MHz):|195|OscCal 3 (RC-Oszillator 8 MHz):|212")
                << "the calibration bytes read";
            screenshot("fuse-page-atmega8");
        }

        choose(c.brownOutByte, c.brownOut);
        choose("High Fuse", c.bootSize);
        ASSERT_TRUE(loop([&] { return heads() == c.written; })) << heads();
        clickCommand("writeFuses");
        ASSERT_TRUE(loop([&] { return !boxes.empty(); }, 20000)) << board.log();
        EXPECT_EQ(boxes, std::vector<std::string>{"Die Fuses wurden geschrieben."}) << messages();

        // Back to the factory settings on the page, then the chip's bytes read again.
        clickCommand("setDefaults");
        ASSERT_TRUE(loop([&] { return heads() == c.defaults; })) << heads();
        clickCommand("readHW");
        ASSERT_TRUE(loop([&] { return heads() == c.written; }, 20000)) << heads() << board.log();
        ASSERT_EQ(board.stop(), 0);
        EXPECT_EQ(board.fuses(), c.chip);
        window.reset();
        boxes.clear();
    }
}

// A start value that is no byte is not written as 0x00: the page refuses until the byte has a value.
TEST_F(FusePageTest, AStartValueThatIsNoByteWritesNothingUntilTheByteHasAValue)
{
    rig::SimBoard board(peer("pro", "atmega328p"));
    ASSERT_TRUE(board.start()) << board.error();
    open();
    useBoard("ATmega328P", "kelvoUsbPro", "portKVU3", board.port());
    w().worker.config.set("fuseLow", "zz");
    showFusePage();
    EXPECT_EQ(heads(), "Low Fuse (unbekannt) High Fuse (0xD9) Extended Fuse (0xFF) Lockbits (0x3F)");

    clickCommand("writeFuses");
    ASSERT_TRUE(loop([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Die Fuses wurden nicht geschrieben: Der Wert von Low Fuse ist unbekannt. Bitte lesen Sie die "
                         "Fuses aus dem Controller oder setzen Sie die Werkseinstellung."});
    EXPECT_EQ(board.log().find("programming mode"), std::string::npos) << "nothing reached the programmer";

    // A choice made now gives the byte no value either; the factory settings do.
    choose("Low Fuse", "Systemtakt durch 8 teilen");
    boxes.clear();
    clickCommand("writeFuses");
    ASSERT_TRUE(loop([&] { return !boxes.empty(); }));
    EXPECT_NE(boxes[0].find("unbekannt"), std::string::npos) << boxes[0];
    clickCommand("setDefaults");
    ASSERT_TRUE(loop([&] { return heads().find("Low Fuse (0x62)") != std::string::npos; })) << heads();
    boxes.clear();
    answer = IDYES;  // to the question that the factory settings were not read from the chip
    write(boxes, 2);
    EXPECT_EQ(boxes[1], "Die Fuses wurden geschrieben.") << messages();
    ASSERT_EQ(board.stop(), 0);
    EXPECT_EQ(board.fuses(), (std::vector<uint8_t>{0x62, 0xD9, 0xFF, 0xFF}));
}

// A chip set up earlier is not overwritten with the stored or factory values unasked: the page
// says that they were not read and writes only after "Ja". After a read-out it writes what the
// user changed, and asks nothing.
TEST_F(FusePageTest, ValuesNotReadFromTheChipAreWrittenOnlyAfterAsking)
{
    writeAll(folder / "set.bin", std::string("\xFF\xDE\xFD\xFF", 4));
    rig::SimBoard board(peer("stk500v2", "atmega328p", {"--fuses-in", folder / "set.bin"}));
    ASSERT_TRUE(board.start()) << board.error();
    open();
    useBoard("ATmega328P", "stk500v2", "portStk500", board.port());
    std::vector<std::string> shown;
    ClickedBoxes user(shown);
    showFusePage();
    EXPECT_EQ(heads(), "Low Fuse (0x62) High Fuse (0xD9) Extended Fuse (0xFF) Lockbits (0x3F)");

    choose("Extended Fuse", "Brown-out-Erkennung bei 4,3 V");
    ASSERT_TRUE(loop([&] { return heads().find("Extended Fuse (0xFC)") != std::string::npos; })) << heads();
    user.answer("Nein", "fuse-page-not-read");
    write(shown, 1);
    EXPECT_TRUE(user.answered());
    EXPECT_EQ(shown, std::vector<std::string>{
                         "Die Werte von Low Fuse, High Fuse, Extended Fuse, Lockbits wurden nicht aus dem Controller "
                         "gelesen, sondern stammen aus den Einstellungen oder der Werkseinstellung. Geschrieben "
                         "ersetzen sie alles, was der Controller jetzt enthält, auch was Sie hier nicht geändert "
                         "haben. Mit „Nein“ und „Auslesen“ gehen Sie von den Werten des Controllers aus.\r\n\r\n"
                         "Sollen die Fuses trotzdem geschrieben werden?"});
    EXPECT_EQ(board.log(), "") << "nothing reached the programmer";

    // Read, the brown-out level changed again: only the extended fuse is written (the low fuse's
    // crystal would have brought the warning of the database).
    shown.clear();
    clickCommand("readHW");
    ASSERT_TRUE(
        loop([&] { return heads() == "Low Fuse (0xFF) High Fuse (0xDE) Extended Fuse (0xFD) Lockbits (0xFF)"; }, 20000))
        << heads() << board.log();
    choose("Extended Fuse", "Brown-out-Erkennung bei 4,3 V");
    write(shown, 1);
    EXPECT_EQ(shown, std::vector<std::string>{"Die Fuses wurden geschrieben."}) << messages();
    ASSERT_EQ(board.stop(), 0);
    EXPECT_EQ(board.fuses(), (std::vector<uint8_t>{0xFF, 0xDE, 0xFC, 0xFF}));
}

// Settings that the database warns of are written only after "Ja" to a box that names each
// warning; a bit ISP cannot change (SPIEN) shows as the chip has it and takes no click, so
// avrdude's verification holds.
TEST_F(FusePageTest, LockOutsAreWrittenOnlyAfterAskingAndSpienStaysAsTheChipHasIt)
{
    rig::SimBoard board(peer("stk500v2", "atmega328p"));
    ASSERT_TRUE(board.start()) << board.error();
    open();
    useBoard("ATmega328P", "stk500v2", "portStk500", board.port());
    std::vector<std::string> shown;
    ClickedBoxes user(shown);
    showFusePage();
    clickCommand("readHW");
    ASSERT_TRUE(loop([&] { return heads().find("Lockbits (0xFF)") != std::string::npos; }, 20000)) << heads();

    showByte("High Fuse");
    std::string spien = "document.getElementById('" + optionId("Serielle Programmierung") + "')";
    EXPECT_EQ(runScript(page(), "(i => i.checked + ' ' + i.disabled + ' ' + i.labels[0].textContent)(" + spien + ")"),
              "true true Serielle Programmierung (ISP) eingeschaltet (SPIEN) (per ISP nicht änderbar)");
    clickOption("Serielle Programmierung");
    clickOption("Externer Reset aus");
    ASSERT_TRUE(loop([&] { return heads().find("High Fuse (0x59)") != std::string::npos; })) << heads();
    screenshot("fuse-page-spien");
    choose("Low Fuse", "Externer Takt; Anlauf 6 CK, Reset 14 CK (BOD aktiv)");
    ASSERT_TRUE(loop([&] { return heads().find("Low Fuse (0x40) High Fuse (0x59)") != std::string::npos; })) << heads();

    const std::string warned =
        "Mit diesen Fuses ist der Controller danach womöglich nicht mehr erreichbar:\r\n\r\n"
        "Low Fuse: Externer Takt: ohne Taktsignal an XTAL1 reagiert der Controller auch auf ISP nicht mehr.\r\n\r\n"
        "High Fuse: RSTDISBL programmiert: der Reset-Pin wird zum Portpin, danach ist keine ISP-Programmierung mehr "
        "möglich, nur noch Hochvolt-Programmierung.\r\n\r\nSollen die Fuses trotzdem geschrieben werden?";
    const std::string afterRead = board.log();
    user.answer("Nein", "fuse-page-warnings");
    write(shown, 1);
    EXPECT_EQ(shown, std::vector<std::string>{warned});
    EXPECT_EQ(board.log(), afterRead) << "nothing reached the programmer";

    shown.clear();
    user.answer("Ja");
    write(shown, 2);
    EXPECT_TRUE(user.answered());
    EXPECT_EQ(shown, (std::vector<std::string>{warned, "Die Fuses wurden geschrieben."})) << messages();
    ASSERT_EQ(board.stop(), 0);
    EXPECT_EQ(board.fuses(), (std::vector<uint8_t>{0x40, 0x59, 0xFF, 0xFF}));
}

// The bootloader board and avrdude's bootloader programmers cannot reach the fuses (optiboot
// answers avrdude's fuse commands with zeros): the page says so with the workflow's own line, and
// neither shows read values nor writes. A processor the database does not know leaves no byte of
// the one before.
TEST_F(FusePageTest, BootloadersAndAnUnknownProcessorAreRefused)
{
    rig::SimBoard::Config optiboot;
    optiboot.images = {rig::SimBoard::firmware("optiboot_atmega328.hex")};
    const struct {
        const char* mcu;
        const char* board;
        const char* line;
        const char* heads;
    } cases[] = {
        {"ATmega8", "kelvoControl", "Fehler: Fuses können im kelvoControl nicht gesetzt werden.",
         "Low Fuse (0xE1) High Fuse (0xD9) Lockbits (0x3F)"},
        {"ATmega328P", "arduino",
         "Fehler: Der Programmer arduino spricht mit einem Bootloader, der Fuses weder lesen noch schreiben kann.",
         "Low Fuse (0x62) High Fuse (0xD9) Extended Fuse (0xFF) Lockbits (0x3F)"},
        {"ATmega328P", "urclock",
         "Fehler: Der Programmer urclock spricht mit einem Bootloader, der Fuses weder lesen noch schreiben kann.",
         "Low Fuse (0x62) High Fuse (0xD9) Extended Fuse (0xFF) Lockbits (0x3F)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        rig::SimBoard board(optiboot);
        ASSERT_TRUE(board.start()) << board.error();
        open();
        useBoard(c.mcu, c.board, "portSonst", board.port());
        showFusePage();
        for (const auto& command : {std::pair{"readHW", "Die Fuses konnten nicht ausgelesen werden."},
                                    std::pair{"writeFuses", "Die Fuses konnten nicht geschrieben werden."}}) {
            boxes.clear();
            clickCommand(command.first);
            ASSERT_TRUE(loop([&] { return !boxes.empty(); }, 20000)) << command.first << ": " << heads();
            EXPECT_EQ(boxes, std::vector<std::string>{command.second});
            EXPECT_EQ(messages(), c.line);
        }
        EXPECT_EQ(heads(), c.heads) << "the model keeps its values";
        screenshot(std::string("fuse-page-refused-") + c.board);
        ASSERT_EQ(board.stop(), 0);
        window.reset();
        boxes.clear();
    }

    // The fuse mode off and on again with a processor the database lacks.
    open();
    useBoard("ATmega8", "kelvoControl", nullptr, "");
    showFusePage();
    useBoard("ATmega9999", "kelvoControl", nullptr, "");
    clickButton(ID_BUTTON_FUSE);
    ASSERT_TRUE(loop([&] { return w().getMode() == MainWnd::Mode::editor; }));
    clickButton(ID_BUTTON_FUSE);
    ASSERT_TRUE(loop([&] {
        return runScript(page(), "document.querySelector('#BYTETABS p.fehler') ? "
                                 "document.querySelector('#BYTETABS p.fehler').innerText : ''") ==
               "Fehler: Für die ausgewählte MCU sind keine Daten vorhanden.";
    }, 20000));
    EXPECT_EQ(heads(), "");
    EXPECT_EQ(page().fuses.fuseList.getCount(), 0);
    screenshot("fuse-page-unknown-processor");
    boxes.clear();
    clickCommand("writeFuses");
    ASSERT_TRUE(loop([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes, std::vector<std::string>{"Es sind keine Änderungen zum Schreiben vorhanden."});
}

// A command or click that comes while the programmer reads is refused; the page then shows the model.
TEST_F(FusePageTest, CommandsWhileTheProgrammerWorksAreRefused)
{
    rig::SimBoard board(peer("stk500v2", "atmega8"));
    ASSERT_TRUE(board.start()) << board.error();
    open();
    useBoard("ATmega8", "stk500v2", "portStk500", board.port());
    showFusePage();
    choose("High Fuse", "Bootbereich 256 Worte");
    ASSERT_TRUE(loop([&] { return heads().find("High Fuse (0xDD)") != std::string::npos; })) << heads();

    // Inside the read's own pump, once the programmer is at work: a write and the exit.
    WhenReady clicks([&] { return board.log().find("programming mode on") != std::string::npos; },
                     [&] {
                         clickCommand("writeFuses");
                         click("a[href='kiv:cmd:exit']");
                     });
    clickCommand("readHW");
    ASSERT_TRUE(loop([&] {
        return clicks.done && heads() == "Low Fuse (0xE1) High Fuse (0xD9) Lockbits (0xFF)";
    }, 30000)) << heads() << board.log() << messages() << (boxes.empty() ? "" : boxes[0]) << clicks.done;
    // Run during the read, the write would have been refused by the Worker with a box.
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(w().getMode(), MainWnd::Mode::fuse);
    ASSERT_EQ(board.stop(), 0);
    EXPECT_EQ(board.fuses(), (std::vector<uint8_t>{0xE1, 0xD9, 0xFF, 0xFF})) << "nothing was written";
}

}  // namespace
