// Burning through the Worker: a real avr-gcc build split by avr-objcopy and burnt by avrdude into simulated boards and an STK500v2 peer, the fuse question, bad inputs that must leave the chip alone, long silent runs on a slow line, and the search at a port where nothing answers.
#include "TELBO_BRENNIX_PKG/Worker.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "KIV_EVENT/SEvent.h"
#include "KIV_SYSTEM/SMem.h"
#include "WorkflowRig.h"
#include "platform/Gdi.h"
#include "platform/MessageBox.h"
#include "rig/SimBoard.h"
#include "support/Bytes.h"
#include "support/PtyPeer.h"
#include "support/RunTool.h"
#include "timer/STimerEvent.h"

// Xlib after gtest and the platform's headers: its macros clash with their names.
#include "AnswerBox.h"

namespace {

std::string demoElf(const std::string& mcu)
{
    return rig::SimBoard::firmware("workflow_demo_" + mcu + ".elf");
}

// The code and initial data of a build as avr-objcopy writes them raw: what the chip's flash
// must begin with.
std::string flashOf(const std::string& elf, const TempFolder& folder)
{
    std::string out = folder / "expected.bin";
    EXPECT_EQ(runTool({"avr-objcopy", "-O", "binary", "-j", ".text", "-j", ".data", elf, out}), 0);
    return readBytes(out);
}

std::string begin(const std::vector<uint8_t>& memory, size_t size)
{
    return std::string(memory.begin(), memory.begin() + std::min(size, memory.size()));
}

// Where two images first differ, or "" when they are the same: a whole random image in a failure
// would say nothing.
std::string firstDifference(const std::string& got, const std::string& expected)
{
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    if (at == got.size() && at == expected.size())
        return "";
    return "at byte " + std::to_string(at) + " of " + std::to_string(got.size()) + " (expected " +
           std::to_string(expected.size()) + ")";
}

// An STK500v2 programmer with an ATmega328P whose flash holds a known image; with a rate, each
// byte takes its time on the line.
rig::SimBoard::Config stk500Peer(const std::string& flashIn = "", int baud = 0)
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer(), "--protocol", "stk500v2", "--chip", "atmega328p"};
    if (!flashIn.empty())
        config.peer.insert(config.peer.end(), {"--flash-in", flashIn});
    if (baud)
        config.peer.insert(config.peer.end(), {"--pace", std::to_string(baud)});
    return config;
}

// avrdude told -q -q says nothing while it writes and reads: at this rate these jobs take longer
// than half a minute (12 KiB written and verified, 32 KiB read).
constexpr int slowLine = 9600;

class WorkerBurnTest : public testing::Test {
protected:
    void SetUp() override
    {
        useWorkflowResources(readBytes(deliveredProcessorIni()));
        worker.init(0);
        worker.outputManager.addHandler(&status);
        OutputManager::filterDudeOutput("\r\n");
    }
    void TearDown() override { setMessageBoxPresenter(nullptr); }

    // The STK500v2 programmer of the board, with an ATmega328P, as the chosen board.
    void onStk500(const rig::SimBoard& board)
    {
        settings({{"board", "stk500v2"}, {"mcu", "ATmega328P"}, {"portStk500", board.port()}});
    }
    // Board, processor and the inputs, as the build-and-burn writes them.
    void settings(const std::vector<std::pair<const char*, std::string>>& pairs)
    {
        for (const auto& [key, value] : pairs)
            worker.config.set(key, value.c_str());
    }

    UserConfig file;
    TempFolder folder;
    Worker worker;
    StatusEvents status;
};

TEST_F(WorkerBurnTest, AnElfBuildReachesTheFlashThroughBootloaders)
{
    const struct {
        const char* name;
        const char* boardMcu;
        const char* mcu;
        const char* programmer;
        std::string bootloader;
    } roads[] = {
        {"optiboot", "atmega328p", "ATmega328P", "arduino", rig::SimBoard::firmware("optiboot_atmega328.hex")},
        {"stk500v2", "atmega2560", "ATmega2560", "wiring", rig::SimBoard::stk500v2Mega2560()},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        rig::SimBoard::Config config;
        config.mcu = road.boardMcu;
        config.images = {road.bootloader};
        rig::SimBoard board(config);
        ASSERT_TRUE(board.start()) << board.error();
        std::string elf = demoElf(road.boardMcu);
        settings({{"board", road.programmer},
                  {"mcu", road.mcu},
                  {"portSonst", board.port()},
                  {"chkFlash", "TRUE"},
                  {"dateiFlash", elf}});
        status.seen.clear();

        ASSERT_EQ(worker.brenne(), 1) << Drained(worker.outputManager).all() << board.log();
        ASSERT_EQ(board.stop(), 0);
        std::string expected = flashOf(elf, folder);
        ASSERT_GT(expected.size(), 100u);
        EXPECT_EQ(begin(board.flash(), expected.size()), expected);

        Drained output(worker.outputManager);
        EXPECT_EQ(status.seen, (std::vector<intptr_t>{2, 1}));
        std::string size = std::to_string(expected.size());
        EXPECT_EQ(output.records, std::vector<std::string>{"flash|ok|" + size + "|" + size});
        EXPECT_TRUE(output.has("<b>vorbereiten ...</b>"));
        EXPECT_TRUE(output.has("benutze: <b>" + std::string(road.programmer) + " - "));
        EXPECT_FALSE(output.has("avrdude")) << output.all();
        EXPECT_TRUE(output.has("Flash ... erfolgreich ("));
        EXPECT_TRUE(output.has("Gesamtdauer: ("));
        EXPECT_TRUE(output.has(">OK</font>"));
    }
}

TEST_F(WorkerBurnTest, FlashEepromFusesAndLockThroughAnStk500v2Programmer)
{
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Ja" : "Nein");
        rig::SimBoard board(stk500Peer());
        ASSERT_TRUE(board.start()) << board.error();
        std::string elf = demoElf("atmega328p");
        onStk500(board);
        settings({{"chkFlash", "TRUE"},
                  {"dateiFlash", elf},
                  {"chkEEprom", "TRUE"},
                  {"dateiEEprom", elf},
                  {"chkFuse", "TRUE"},
                  {"chkFuseLow", "TRUE"},
                  {"fuseLow", "e2"},
                  {"chkFuseHigh", "TRUE"},
                  {"fuseHigh", "d1"},
                  {"chkFuseExt", "TRUE"},
                  {"fuseExt", "fd"},
                  {"chkLock", "TRUE"},
                  {"lock", "3c"}});
        std::vector<MessageBoxRequest> asked;
        setMessageBoxPresenter([&](const MessageBoxRequest& request) {
            asked.push_back(request);
            return answer;
        });
        status.seen.clear();

        EXPECT_EQ(worker.brenne(), answer == IDYES ? 1 : 0);
        board.stop();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].caption, "Warnung");
        EXPECT_EQ(asked[0].text,
                  "Das Ändern der Fuse-Bytes kann dazu führen, dass der Mikrocontroller danach nicht "
                  "mehr programmierbar bzw. erreichbar ist.\r\n\r\nSoll der Vorgang fortgesetzt werden?");
        EXPECT_EQ(asked[0].type, UINT(MB_YESNO | MB_ICONWARNING));
        Drained output(worker.outputManager);
        EXPECT_EQ(status.seen, (std::vector<intptr_t>{2, answer == IDYES ? 1 : 0}));
        if (answer == IDNO) {
            // Nothing was burnt: the programmer never entered programming mode.
            EXPECT_EQ(board.log().find("programming mode on"), std::string::npos) << board.log();
            EXPECT_EQ(board.fuses(), (std::vector<uint8_t>{0x62, 0xD9, 0xFF, 0xFF}));
            EXPECT_TRUE(output.records.empty());
            continue;
        }
        std::string code = flashOf(elf, folder);
        EXPECT_EQ(begin(board.flash(), code.size()), code);
        EXPECT_EQ(begin(board.eeprom(), 16), std::string("Pendrix\0\1\2\3\4\5\6\7\x08", 16));
        // Unused bits of the extended fuse and the lock byte read as 1 on a real chip.
        EXPECT_EQ(board.fuses(), (std::vector<uint8_t>{0xE2, 0xD1, 0xFD, 0xFC}));
        std::string size = std::to_string(code.size());
        EXPECT_EQ(output.records,
                  (std::vector<std::string>{"flash|ok|" + size + "|" + size, "eeprom|ok|16|16", "lfuse|ok|0|0",
                                            "hfuse|ok|0|0", "efuse|ok|0|0", "lock|ok|0|0"}));
        EXPECT_TRUE(output.has("EEPROM ... erfolgreich ("));
        EXPECT_TRUE(output.has("Fuse lock ... erfolgreich ("));
    }
}

// avr-libc puts signature, fuse and lock bytes into sections of their own far above the flash:
// the flash gets the code alone, the EEPROM its data, and the fuses stay as they were.
TEST_F(WorkerBurnTest, BytesThatAvrLibcPlacesOutsideTheFlashStayOutOfIt)
{
    for (const char* kind : {"signature", "fuses", "lockbits"}) {
        SCOPED_TRACE(kind);
        rig::SimBoard board(stk500Peer());
        ASSERT_TRUE(board.start()) << board.error();
        std::string elf = rig::SimBoard::firmware(std::string("outside_flash_") + kind + "_atmega328p.elf");
        onStk500(board);
        settings({{"chkFlash", "TRUE"}, {"dateiFlash", elf}, {"chkEEprom", "TRUE"}, {"dateiEEprom", elf}});
        ASSERT_EQ(worker.brenne(), 1) << Drained(worker.outputManager).all();
        board.stop();
        std::string code = flashOf(elf, folder);
        ASSERT_GT(code.size(), 100u);
        std::vector<uint8_t> expected(code.begin(), code.end());
        expected.resize(board.flash().size(), 0xFF);
        EXPECT_TRUE(board.flash() == expected) << "the flash holds the code and is erased behind it";
        EXPECT_EQ(begin(board.eeprom(), 5), std::string("KIV\0\xFF", 5));
        EXPECT_EQ(board.fuses(), (std::vector<uint8_t>{0x62, 0xD9, 0xFF, 0xFF}));
        std::string size = std::to_string(code.size());
        EXPECT_EQ(Drained(worker.outputManager).records,
                  (std::vector<std::string>{"flash|ok|" + size + "|" + size, "eeprom|ok|4|4"}));
    }
}

// Intel HEX is known by its content, whatever the file is called; raw bytes come from a raw kind.
TEST_F(WorkerBurnTest, AHexFileOfAnyNameAndARawEepromImageReachTheChip)
{
    rig::SimBoard board(stk500Peer());
    ASSERT_TRUE(board.start()) << board.error();
    const std::string elf = demoElf("atmega328p");
    ASSERT_EQ(runTool({"avr-objcopy", "-j", ".text", "-j", ".data", "-O", "ihex", elf, folder / "code.ihx"}), 0);
    writeBytes(folder / "daten.eep", std::string("\x01\x02:\xFE", 4));
    onStk500(board);
    settings({{"chkFlash", "TRUE"},
              {"dateiFlash", folder / "code.ihx"},
              {"chkEEprom", "TRUE"},
              {"dateiEEprom", folder / "daten.eep"}});
    ASSERT_EQ(worker.brenne(), 1) << Drained(worker.outputManager).all();
    board.stop();
    std::string code = flashOf(elf, folder);
    EXPECT_EQ(begin(board.flash(), code.size() + 1), code + "\xFF");
    EXPECT_EQ(begin(board.eeprom(), 5), std::string("\x01\x02:\xFE\xFF", 5));
    std::string size = std::to_string(code.size());
    EXPECT_EQ(Drained(worker.outputManager).records,
              (std::vector<std::string>{"flash|ok|" + size + "|" + size, "eeprom|ok|4|4"}));
}

TEST_F(WorkerBurnTest, BadInputIsAGermanErrorAndLeavesTheChipAlone)
{
    const std::string image = std::string(1000, '\x5A') + std::string(1000, '\xA5');
    writeBytes(folder / "before.bin", image);
    rig::SimBoard board(stk500Peer(folder / "before.bin"));
    ASSERT_TRUE(board.start()) << board.error();
    const std::string elf = demoElf("atmega328p");
    writeBytes(folder / "checksum.hex", ":100000000C9434000C943E000C943E000C943E0000\r\n:00000001FF\r\n");
    writeBytes(folder / "truncated.elf", readBytes(elf).substr(0, 300));
    writeBytes(folder / "large.bin", std::string(40000, '\0'));
    writeBytes(folder / "a:b.hex", ":00000001FF\r\n");
    writeBytes(folder / "notiz.txt", "Flash: 0C 94 34 00\n");

    const struct {
        const char* key;
        std::string value;
        const char* message;
    } cases[] = {
        {"dateiFlash", folder / "checksum.hex", "Fehler: Zugriff auf die Datei '"},
        {"dateiFlash", folder / "truncated.elf", "avr-objcopy endete mit dem Fehlercode 1"},
        {"dateiFlash", "/kein/<b>.hex", "Flash-Datei nicht gefunden: '/kein/<b>.hex'"},
        {"dateiFlash", folder / "large.bin", "größer als der Flash des ATmega328P (32768 Bytes)"},
        {"dateiFlash", folder / "notiz.txt",
         "ist keine Intel-HEX-Datei; rohe Bytes werden nur aus Dateien mit der Endung .bin, .eep oder .tmp gebrannt."},
        {"dateiFlash", folder / "a:b.hex", "enthält einen Doppelpunkt"},
        {"mcu", "ATmega9999", "Den Prozessor 'ATmega9999' kennt die MCU-Datenbank nicht."},
        {"mcu", "-F", "Ungültiger Wert für den Prozessor: '-F'"},
        {"board", "keinBoard", "Ungültiger Wert für den Programmer: ''"},
        {"portStk500", "/dev/ttyKEINER", "Der Anschluss '/dev/ttyKEINER' ist keine serielle Schnittstelle."},
        {"portStk500", "-C/tmp/fremd.conf", "Ungültiger Wert für den Anschluss: '-C/tmp/fremd.conf'"},
        {"fuseLow", "-U", "Low-Fuse hat ein ungültiges Format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        onStk500(board);
        settings({{"chkFlash", "TRUE"},
                  {"dateiFlash", elf},
                  {"chkFuse", "TRUE"},
                  {"chkFuseLow", "TRUE"},
                  {"fuseLow", "e2"},
                  {"chkFuseDontAsk", "TRUE"}});
        settings({{c.key, c.value}});
        status.seen.clear();
        EXPECT_EQ(worker.brenne(), 0);
        EXPECT_EQ(status.seen, (std::vector<intptr_t>{2, 0}));
        Drained output(worker.outputManager);
        EXPECT_TRUE(output.says(c.message)) << output.all();
        EXPECT_FALSE(output.has("/kein/<b>"));
        EXPECT_FALSE(output.has(">OK</font>"));
    }
    board.stop();
    EXPECT_EQ(board.log().find("programming mode on"), std::string::npos) << board.log();
    EXPECT_EQ(begin(board.flash(), image.size()), image);
    EXPECT_EQ(board.fuses()[0], 0x62);
}

TEST_F(WorkerBurnTest, AnImageWithoutDataNeverErasesTheChip)
{
    const std::string image(3000, '\x42');
    writeBytes(folder / "before.bin", image);
    writeBytes(folder / "empty.hex", ":00000001FF\r\n");
    rig::SimBoard board(stk500Peer(folder / "before.bin"));
    ASSERT_TRUE(board.start()) << board.error();
    onStk500(board);
    settings({{"chkFlash", "TRUE"},
              {"dateiFlash", folder / "empty.hex"},
              {"chkEEprom", "TRUE"},
              {"dateiEEprom", folder / "empty.hex"}});
    EXPECT_EQ(worker.brenne(), 1) << Drained(worker.outputManager).all();
    board.stop();
    EXPECT_EQ(begin(board.flash(), image.size()), image);
    EXPECT_EQ(Drained(worker.outputManager).records, (std::vector<std::string>{"flash|ok|0|0", "eeprom|ok|0|0"}));
}

TEST_F(WorkerBurnTest, NothingToBurnFailsTheJob)
{
    // Every check key off: cleared, busy, failed, and not a line.
    EXPECT_EQ(worker.brenne(), 0);
    EXPECT_EQ(status.cleared, 1);
    EXPECT_EQ(status.seen, (std::vector<intptr_t>{2, 0}));
    EXPECT_TRUE(Drained(worker.outputManager).lines.empty());
}

TEST_F(WorkerBurnTest, AvrdudeThatCannotStartOrHangsFailsTheRun)
{
    rig::SimBoard board(stk500Peer());
    ASSERT_TRUE(board.start()) << board.error();
    TempFolder chain;
    mkdir((chain / "bin").c_str(), 0700);
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"#!/bin/sh\nexec sleep 60\n", "Fehler: avrdude hat nach 0 s nicht geendet und wurde beendet."},
        {"#!/kein/interpreter\n", "Fehler: avrdude konnte nicht ausgeführt werden: "},
    };
    worker.dudeTimeoutMs = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        writeBytes(chain / "bin/avrdude", c.script);
        chmod((chain / "bin/avrdude").c_str(), 0755);
        writeBytes(folder / "code.hex", ":0100000000FF\r\n:00000001FF\r\n");
        onStk500(board);
        settings({{"winavrPath", chain.path}, {"chkFlash", "TRUE"}, {"dateiFlash", folder / "code.hex"}});
        EXPECT_EQ(worker.brenne(), 0);
        Drained output(worker.outputManager);
        EXPECT_TRUE(output.says(c.message)) << output.all();
        EXPECT_EQ(output.records, std::vector<std::string>{"flash|error|1|1"});
    }
    board.stop();
}

TEST_F(WorkerBurnTest, ALongSilentBurnRunsToItsEnd)
{
    const std::string image = testsupport::randomBytes(12 * 1024, 7);
    writeBytes(folder / "code.bin", image);
    rig::SimBoard board(stk500Peer("", slowLine));
    ASSERT_TRUE(board.start()) << board.error();
    onStk500(board);
    settings({{"chkFlash", "TRUE"}, {"dateiFlash", folder / "code.bin"}});
    EXPECT_EQ(worker.brenne(), 1) << Drained(worker.outputManager).all();
    board.stop();
    EXPECT_EQ(firstDifference(begin(board.flash(), 32768), image + std::string(32768 - image.size(), '\xFF')), "");
    // The programmer left programming mode: avrdude ended the session itself.
    EXPECT_NE(board.log().find("programming mode off"), std::string::npos) << board.log();
    Drained output(worker.outputManager);
    EXPECT_EQ(output.records, std::vector<std::string>{"flash|ok|12288|12288"});
    EXPECT_FALSE(output.has("Fehler")) << output.all();
}

TEST_F(WorkerBurnTest, ALongSilentReadOutRunsToItsEnd)
{
    const std::string image = testsupport::randomBytes(32768, 8);
    writeBytes(folder / "before.bin", image);
    rig::SimBoard board(stk500Peer(folder / "before.bin", slowLine));
    ASSERT_TRUE(board.start()) << board.error();
    onStk500(board);
    SMem flash(0);
    EXPECT_EQ(worker.auslesen(&flash, "flash"), 1) << Drained(worker.outputManager).all();
    board.stop();
    EXPECT_EQ(firstDifference(testsupport::bytesOf(flash), image), "");
    Drained output(worker.outputManager);
    EXPECT_EQ(output.records, std::vector<std::string>{"flash|ok|32768|32768"});
    EXPECT_FALSE(output.has("Fehler")) << output.all();
}

// Tries a second job and the close request while the first one runs.
class SecondJob : public STimerEvent {
public:
    explicit SecondJob(Worker& worker) : worker(worker) {}
    void onTimer(int, int, int, int) override
    {
        busyThen = worker.isBusy();
        secondBurn = worker.brenne();
        SEvent close;
        close.eventClass = 20000;
        close.code = 20001;
        worker.sendEvent(&close);
        closeCode = close.code;
        fired = true;
    }
    Worker& worker;
    bool fired = false;
    int busyThen = 0, secondBurn = -1, closeCode = 0;
};

TEST_F(WorkerBurnTest, ASecondJobWhileOneRunsIsRefused)
{
    rig::SimBoard board(stk500Peer());
    ASSERT_TRUE(board.start()) << board.error();
    std::string elf = demoElf("atmega328p");
    onStk500(board);
    settings({{"chkFlash", "TRUE"}, {"dateiFlash", elf}});
    SecondJob second(worker);
    second.startTimer(1, 0, 0, 1);
    EXPECT_EQ(worker.brenne(), 1);
    EXPECT_EQ(worker.isBusy(), 0);
    board.stop();
    ASSERT_TRUE(second.fired);
    EXPECT_EQ(second.busyThen, 1);
    EXPECT_EQ(second.secondBurn, 0);
    EXPECT_EQ(second.closeCode, 20001);
    Drained output(worker.outputManager);
    // One line for the second burn, one for the close request.
    std::string text = output.joined();
    const std::string refused = "Es läuft bereits ein Auftrag.";
    size_t first = text.find(refused);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(refused, first + 1), std::string::npos) << text;
    EXPECT_EQ(status.seen, (std::vector<intptr_t>{2, 1}));
    std::string code = flashOf(elf, folder);
    EXPECT_EQ(begin(board.flash(), code.size()), code);
}

TEST_F(WorkerBurnTest, TheUsbSearchNamesTheProcessorOnTheStoredPort)
{
    rig::SimBoard board(stk500Peer());
    ASSERT_TRUE(board.start()) << board.error();
    // The plain setting names another processor: the signature tells the truth.
    settings({{"mcu", "ATmega8"}, {"portStk500", board.port()}});
    EXPECT_EQ(worker.sucheLibUsb("libusb, stk500v2 "), 1);
    Drained found(worker.outputManager);
    EXPECT_TRUE(found.has("<b>Suchen:</b>\r\nPort: " + board.port() +
                          "\r\n"
                          "Controller: ATmega328P&nbsp;<a href=\"kiv:cmd:setMcu:ATmega328P\">&uuml;bernehmen</a>\r\n"))
        << found.all();
    board.stop();

    // Without a stored port the scan over USB finds nothing here.
    worker.config.set("portStk500", "");
    EXPECT_EQ(worker.sucheLibUsb("libusb,stk500v2"), 0);
    Drained scanned(worker.outputManager);
    EXPECT_FALSE(scanned.has("Board nicht gefunden."));
    EXPECT_FALSE(scanned.has("gefunden: "));

    // The parallel-port board has no programmer in avrdude.
    EXPECT_EQ(worker.sucheClassic(), 0);
    EXPECT_TRUE(
        Drained(worker.outputManager).has("Der Parallelport-Programmer sp12 wird von avrdude nicht unterstützt."));
}

// Ends the search once avrdude has begun to talk at the silent port.
class CancelWhenTalking : public STimerEvent {
public:
    CancelWhenTalking(Worker& worker, const PtyPeer& line) : worker(worker), line(line) { startTimer(1, 0, 0, 0); }
    ~CancelWhenTalking() override { stopAllTimers(); }
    void onTimer(int, int, int, int) override
    {
        int waiting = 0;
        if (!cancelled && ioctl(line.master, FIONREAD, &waiting) == 0 && waiting > 0)
            cancelled = worker.cancelSearch();
    }
    Worker& worker;
    const PtyPeer& line;
    int cancelled = 0;
};

TEST_F(WorkerBurnTest, ASearchAtASilentPortEndsWithinSecondsOrWhenCancelled)
{
    // Nothing answers on the line: avrdude would retry there for minutes.
    PtyPeer silent;
    ASSERT_FALSE(silent.slavePath.empty());
    settings({{"mcu", "ATmega328P"}, {"portStk500", silent.slavePath}});
    EXPECT_EQ(worker.sucheLibUsb("libusb,stk500v2"), 0);
    Drained probed(worker.outputManager);
    EXPECT_TRUE(probed.says("Fehler: avrdude hat nach 10 s nicht geendet und wurde beendet.")) << probed.all();
    EXPECT_TRUE(probed.has("Board nicht gefunden.")) << probed.all();

    status.seen.clear();
    CancelWhenTalking user(worker, silent);
    EXPECT_EQ(worker.suche("libusb,stk500v2", "", ""), 0);
    EXPECT_EQ(user.cancelled, 1);
    EXPECT_EQ(worker.cancelSearch(), 0);
    EXPECT_EQ(status.seen, (std::vector<intptr_t>{2, 0}));
    Drained cancelled(worker.outputManager);
    EXPECT_TRUE(cancelled.has("Suche abgebrochen.")) << cancelled.all();
    // Neither the time-out nor the scan that would follow.
    EXPECT_FALSE(cancelled.has("nicht geendet")) << cancelled.all();
    EXPECT_FALSE(cancelled.has("Board nicht gefunden.")) << cancelled.all();
}

TEST_F(WorkerBurnTest, TheRealFuseQuestionTakesTheUsersYes)
{
    rig::SimBoard board(stk500Peer());
    ASSERT_TRUE(board.start()) << board.error();
    onStk500(board);
    settings({{"chkFuse", "TRUE"}, {"chkFuseHigh", "TRUE"}, {"fuseHigh", "d1"}});
    AnswerBox user("Warnung", XK_Return, "fuse-question");
    user.startTimer(50, 0, 0, 0);
    EXPECT_EQ(worker.brenne(), 1) << Drained(worker.outputManager).all();
    user.stopAllTimers();
    board.stop();
    EXPECT_TRUE(user.answered);
    EXPECT_EQ(board.fuses()[1], 0xD1);
}

}  // namespace
