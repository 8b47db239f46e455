// Burning, reading out and fuse access through the maker's programmers: a real avr-gcc build burnt, verified and read back on each peer, the fuse page's map on every type, and faults that must fail the job with a German line.
#include "TELBO_BRENNIX_PKG/Worker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIV_EVENT/SEvent.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_SYSTEM/SMem.h"
#include "UsbRig.h"
#include "WorkflowRig.h"
#include "device/SComPort.h"
#include "platform/MessageBox.h"
#include "support/RunTool.h"
#include "timer/STimerEvent.h"

namespace {

std::string demoElf()
{
    return rig::SimBoard::firmware("workflow_demo_atmega328p.elf");
}

// The code of the build as avr-objcopy writes it raw: what the chip's flash must begin with.
std::string codeOf(const std::string& elf, const TempFolder& folder)
{
    const std::string out = folder / "code.bin";
    EXPECT_EQ(runTool({"avr-objcopy", "-O", "binary", "-R", ".eeprom", "-R", ".fuse", "-R", ".lock", elf, out}), 0);
    return readBytes(out);
}

const std::string demoEeprom("Pendrix\0\1\2\3\4\5\6\7\x08", 16);

std::string begin(const std::string& bytes, size_t size)
{
    return bytes.substr(0, std::min(size, bytes.size()));
}

std::string begin(const std::vector<uint8_t>& memory, size_t size)
{
    return std::string(memory.begin(), memory.begin() + long(std::min(size, memory.size())));
}

// A road of the maker's programmers: the board, its port key and its peer.
struct Road {
    const char* board;
    const char* portKey;
    rig::SimBoard::Config peer;
    std::string name() const { return std::string(board) + " " + peer.peer[4]; }
};

std::vector<Road> makersRoads()
{
    return {{"kelvoUsbMini", "portKVUL", programmer("mini", "avr910")},
            {"kelvoUsbMini", "portKVUL", programmer("mini", "stk500v2")},
            {"kelvoUsbPro", "portKVU3", programmer("pro")},
            {"kelvoUsb2", "portKVU2", programmer("kvu2")}};
}

// Stops the peer once its log shows what, as a peer that dies in the middle of a job.
class KillWhen : public STimerEvent {
public:
    KillWhen(rig::SimBoard& board, const char* what) : board(board), what(what) { startTimer(1, 0, 0, 0); }
    ~KillWhen() override { stopAllTimers(); }
    void onTimer(int, int, int, int) override
    {
        if (!killed && board.log().find(what) != std::string::npos) {
            board.stop();
            killed = true;
        }
    }
    rig::SimBoard& board;
    const char* what;
    bool killed = false;
};

// 1 when the port can be taken again: the job gave it back.
int released(const std::string& port)
{
    SComPort probe;
    const int opened = probe.open(port.c_str(), nullptr);
    probe.close(0);
    return opened;
}

class WorkerRoadsTest : public testing::Test {
protected:
    void SetUp() override
    {
        useWorkflowResources(readBytes(deliveredProcessorIni()));
        worker.init(0);
        worker.outputManager.addHandler(&status);
        worker.config.set("mcu", "ATmega328P");
    }
    void TearDown() override { setMessageBoxPresenter(nullptr); }

    void onRoad(const Road& road, const rig::SimBoard& board)
    {
        worker.config.set("board", road.board);
        worker.config.set(road.portKey, board.port().c_str());
    }
    void burnFiles(const std::string& flash, const std::string& eeprom)
    {
        worker.config.set("chkFlash", flash.empty() ? "FALSE" : "TRUE");
        worker.config.set("dateiFlash", flash.c_str());
        worker.config.set("chkEEprom", eeprom.empty() ? "FALSE" : "TRUE");
        worker.config.set("dateiEEprom", eeprom.c_str());
    }
    // A read-out as the request 20005 makes it.
    int readOut(SMem& block, const char* memory)
    {
        SEvent event;
        event.eventClass = 20000;
        event.code = 20005;
        event.text = memory;
        event.value2 = reinterpret_cast<intptr_t>(&block);
        worker.sendEvent(&event);
        return event.code;
    }

    UserConfig file;
    TempFolder folder;
    Worker worker;
    StatusEvents status;
};

}  // namespace

TEST_F(WorkerRoadsTest, ABuildIsBurntVerifiedAndReadBackOnEveryRoad)
{
    const std::string code = codeOf(demoElf(), folder);
    ASSERT_GT(code.size(), 100u);
    for (const Road& road : makersRoads()) {
        SCOPED_TRACE(road.name());
        rig::SimBoard board(road.peer);
        ASSERT_TRUE(board.start()) << board.error();
        onRoad(road, board);
        burnFiles(demoElf(), demoElf());
        for (const auto& [key, value] : {std::pair<const char*, const char*>{"chkFuse", "TRUE"},
                                         {"chkFuseDontAsk", "TRUE"},
                                         {"chkFuseLow", "TRUE"},
                                         {"fuseLow", "e2"},
                                         {"chkFuseHigh", "TRUE"},
                                         {"fuseHigh", "d1"},
                                         {"chkLock", "TRUE"},
                                         {"lock", "3c"}})
            worker.config.set(key, value);
        status.seen.clear();

        ASSERT_EQ(worker.brenne(), 1) << Drained(worker.outputManager).all() << board.log();
        EXPECT_EQ(status.seen, (std::vector<intptr_t>{2, 1}));
        Drained burnt(worker.outputManager);
        EXPECT_TRUE(burnt.has(">OK</font>"));
        EXPECT_FALSE(burnt.has("Fehler")) << burnt.all();

        SMem flash(0), eeprom(0);
        status.seen.clear();
        ASSERT_EQ(readOut(flash, "flash"), 1) << Drained(worker.outputManager).all() << board.log();
        Drained readFlash(worker.outputManager);
        EXPECT_TRUE(readFlash.has("<b>auslesen ...</b>")) << readFlash.all();
        EXPECT_TRUE(readFlash.hasRecord("flash|ok|32768|32768")) << readFlash.all();
        ASSERT_EQ(readOut(eeprom, "eeprom"), 1) << Drained(worker.outputManager).all() << board.log();
        EXPECT_TRUE(Drained(worker.outputManager).hasRecord("eeprom|ok|1024|1024"));
        EXPECT_EQ(status.seen, (std::vector<intptr_t>{2, 1, 2, 1}));

        ASSERT_EQ(board.stop(), 0);
        EXPECT_EQ(flash.getSize(), 32768);
        EXPECT_EQ(bytesOf(flash), std::string(board.flash().begin(), board.flash().end()));
        EXPECT_EQ(begin(bytesOf(flash), code.size()), code);
        EXPECT_EQ(bytesOf(eeprom), std::string(board.eeprom().begin(), board.eeprom().end()));
        EXPECT_EQ(begin(bytesOf(eeprom), 16), demoEeprom);
        // Unused bits of the lock byte read as 1.
        EXPECT_EQ(board.fuses(), (std::vector<uint8_t>{0xE2, 0xD1, 0xFF, 0xFC}));
    }
}

TEST_F(WorkerRoadsTest, ReadOutThroughAvrdudeAndItsRecords)
{
    writeBytes(folder / "before.bin", std::string(3000, '\x42'));
    rig::SimBoard::Config stk500;
    stk500.peer = {rig::SimBoard::programmerPeer(), "--protocol", "stk500v2", "--chip", "atmega328p", "--flash-in",
                   folder / "before.bin"};
    rig::SimBoard board(stk500);
    ASSERT_TRUE(board.start()) << board.error();
    worker.config.set("board", "stk500v2");
    worker.config.set("portStk500", board.port().c_str());
    SMem flash(0);
    ASSERT_EQ(readOut(flash, "flash"), 1) << Drained(worker.outputManager).all();
    EXPECT_EQ(flash.getSize(), 32768);
    EXPECT_EQ(begin(bytesOf(flash), 3001), std::string(3000, '\x42') + "\xFF");
    Drained read(worker.outputManager);
    EXPECT_EQ(read.records, std::vector<std::string>{"flash|ok|32768|32768"});
    EXPECT_TRUE(read.has(" ... erfolgreich (")) << read.all();

    // A processor the database does not know, and a memory that is neither flash nor EEPROM.
    SMem kept = memOf("vorher");
    worker.config.set("mcu", "ATmega9999");
    EXPECT_EQ(readOut(kept, "flash"), 0);
    EXPECT_EQ(Drained(worker.outputManager).records, std::vector<std::string>{"flash|error|-1|-1"});
    EXPECT_EQ(bytesOf(kept), "vorher");
    worker.config.set("mcu", "ATmega328P");
    SMem lfuse(0);
    EXPECT_EQ(readOut(lfuse, "lfuse"), 1);
    EXPECT_EQ(Drained(worker.outputManager).records, std::vector<std::string>{"lfuse|ok|0|0"});
    EXPECT_EQ(bytesOf(lfuse), "\x62");

    // The bootloader board cannot be read.
    worker.config.set("board", "kelvoControl");
    status.seen.clear();
    EXPECT_EQ(readOut(kept, "eeprom"), 0);
    EXPECT_EQ(status.seen, (std::vector<intptr_t>{2, 0}));
    Drained refused(worker.outputManager);
    EXPECT_TRUE(refused.says("Fehler: ein Auslesen des kelvoControl ist nicht möglich.")) << refused.all();
    EXPECT_EQ(refused.records, std::vector<std::string>{"eeprom|error|1024|1024"});
}

TEST_F(WorkerRoadsTest, TheFusePageReadsAndWritesOnEveryTypeButTheBootloaderBoard)
{
    std::vector<Road> roads = makersRoads();
    rig::SimBoard::Config stk500;
    stk500.peer = {rig::SimBoard::programmerPeer(), "--protocol", "stk500v2", "--chip", "atmega328p"};
    roads.push_back({"stk500v2", "portStk500", stk500});
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name());
        rig::SimBoard board(road.peer);
        ASSERT_TRUE(board.start()) << board.error();
        onRoad(road, board);
        // The KVU2 is reached at its own port, behind another bridge that comes first.
        UsbBridges bridges;
        bridges.addSilentBridge("CP2102 USB to UART Bridge Controller");
        const std::string duo = bridges.add("kelvoUsb2 Duo", board);
        if (std::string(road.board) == "kelvoUsb2")
            worker.config.set("portKVU2", duo.c_str());

        SMapStringToMem write;
        write.setAt("lfuse", memOf("\xE2"));
        write.setAt("hfuse", memOf("\xD1"));
        write.setAt("lock", memOf("\x3C"));
        ASSERT_EQ(worker.executeFuses("write", write), 1) << Drained(worker.outputManager).all() << board.log();
        std::string keys;
        for (int i = 0; i < write.getCount(); i++)
            keys += std::string(write.getKeyAt(i).getBuffer()) + " ";
        EXPECT_EQ(keys, "lfuse hfuse lock ");

        SMapStringToMem read;
        for (const char* name : {"lfuse", "hfuse", "efuse", "lock", "calibration"})
            read.setAt(name, memOf(std::string(1, '\0')));
        ASSERT_EQ(worker.executeFuses("read", read), 1) << Drained(worker.outputManager).all() << board.log();
        std::string values;
        for (int i = 0; i < read.getCount(); i++)
            values += std::string(read.getKeyAt(i).getBuffer()) + "=" + bytesOf(read.getValueAt(i)) + " ";
        // Unused bits of the extended fuse and the lock byte read as 1.
        EXPECT_EQ(values, "lfuse=\xE2 hfuse=\xD1 efuse=\xFF lock=\xFC calibration=\x9E ");
        ASSERT_EQ(board.stop(), 0);
        EXPECT_EQ(board.fuses(), (std::vector<uint8_t>{0xE2, 0xD1, 0xFF, 0xFC}));
    }

    SMapStringToMem fuses;
    fuses.setAt("lfuse", memOf("\x55"));
    // A Mini with neither firmware has read nothing: no success.
    rig::SimBoard odd(programmer("mini", "avr910", {"--mini-type", "x"}));
    ASSERT_TRUE(odd.start()) << odd.error();
    worker.config.set("board", "kelvoUsbMini");
    worker.config.set("portKVUL", odd.port().c_str());
    EXPECT_EQ(worker.executeFuses("read", fuses), 0);
    EXPECT_TRUE(Drained(worker.outputManager).says("Der Programmer-Typ konnte nicht ermittelt werden."));
    EXPECT_EQ(bytesOf(fuses.getValueAt(0)), "\x55");

    worker.config.set("board", "kelvoControl");
    EXPECT_EQ(worker.executeFuses("read", fuses), 0);
    EXPECT_TRUE(Drained(worker.outputManager).says("Fehler: Fuses können im kelvoControl nicht gesetzt werden."));
}

TEST_F(WorkerRoadsTest, FaultsFailTheJobWithAGermanLineAndGiveThePortBack)
{
    writeBytes(folder / "large.bin", std::string(40000, '\x11'));
    writeBytes(folder / "long.bin", randomBytes(30000, 3));
    const struct {
        const char* name;
        Road road;
        const char* mcu;
        std::string flash;
        // The peer is stopped once its log shows this (the burn's programming mode after the check's).
        const char* killAt;
        const char* line;
    } cases[] = {
        {"killed mid-write", {"kelvoUsbMini", "portKVUL", programmer("mini", "stk500v2", {"--pace", "115200"})},
         "ATmega328P", folder / "long.bin", "programming mode off\nprogramming mode on",
         "Fehler: Timeout beim Schreiben des Flash."},
        {"damaged reply", {"kelvoUsbMini", "portKVUL", programmer("mini", "stk500v2", {"--damage", "6"})},
         "ATmega328P", demoElf(), nullptr, "Es konnte keine Verbindung zum Programmer hergestellt werden."},
        {"damaged reply", {"kelvoUsbMini", "portKVUL", programmer("mini", "stk500v2", {"--damage", "10"})},
         "ATmega328P", demoElf(), nullptr, "Fehler: "},
        {"wrong chip", {"kelvoUsbPro", "portKVU3", programmer("pro")}, "ATmega8", demoElf(), nullptr,
         "Der Zielchip ist kein ATmega8"},
        {"wrong chip", {"kelvoUsbMini", "portKVUL", programmer("mini", "stk500v2")}, "ATmega8", demoElf(), nullptr,
         "Der Zielchip ist kein ATmega8"},
        {"wrong chip", {"kelvoUsbMini", "portKVUL", programmer("mini", "avr910")}, "ATmega8", demoElf(), nullptr,
         "Fehler: der eingestellte (ATmega8) stimmt nicht mit dem erkannten (ATmega328P)Prozessor überein."},
        {"wrong chip", {"kelvoUsb2", "portKVU2", programmer("kvu2")}, "ATmega8", demoElf(), nullptr,
         "Fehler: der eingestellte (ATmega8)stimmt nicht mit dem erkannten(ATmega328P)Prozessor überein."},
        {"larger than the chip", {"kelvoUsbPro", "portKVU3", programmer("pro")}, "ATmega328P", folder / "large.bin",
         nullptr, "Das Abbild ist 40000 Bytes groß"},
        {"unknown firmware", {"kelvoUsbMini", "portKVUL", programmer("mini", "avr910", {"--mini-type", "?"})},
         "ATmega328P", demoElf(), nullptr, "Der Programmer-Typ konnte nicht ermittelt werden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.road.name());
        rig::SimBoard board(c.road.peer);
        ASSERT_TRUE(board.start()) << board.error();
        onRoad(c.road, board);
        worker.config.set("mcu", c.mcu);
        burnFiles(c.flash, "");
        status.seen.clear();
        int result = -1;
        {
            std::unique_ptr<KillWhen> killer(c.killAt ? new KillWhen(board, c.killAt) : nullptr);
            result = worker.brenne();
            if (killer) {
                EXPECT_TRUE(killer->killed);
            }
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(status.seen, (std::vector<intptr_t>{2, 0}));
        Drained output(worker.outputManager);
        EXPECT_TRUE(output.says(c.line)) << output.all() << board.log();
        EXPECT_FALSE(output.has(">OK</font>"));
        for (const std::string& record : output.records)
            EXPECT_EQ(record.find("flash|ok"), std::string::npos) << record;
        if (board.isRunning()) {
            EXPECT_EQ(released(board.port()), 1);
        }
        board.stop();
        // A target that entered programming mode is taken out of it again.
        const std::string log = board.log();
        if (!c.killAt && log.find("programming mode on") != std::string::npos) {
            EXPECT_EQ(log.rfind("programming mode off"), log.rfind("programming mode ")) << log;
        }
        if (!c.killAt && std::string(c.name) != "damaged reply") {
            EXPECT_EQ(begin(board.flash(), 64), std::string(64, '\xFF')) << "nothing was written";
        }
    }
}

TEST_F(WorkerRoadsTest, AFileThatIsGoneFailsTheDriversRoadsBeforeTheProgrammerIsTouched)
{
    writeBytes(folder / "code.bin", "code");
    for (const Road& road : {makersRoads()[1], makersRoads()[2]}) {
        SCOPED_TRACE(road.name());
        rig::SimBoard board(road.peer);
        ASSERT_TRUE(board.start()) << board.error();
        onRoad(road, board);
        const SString gone = (folder / "weg.hex").c_str(), code = (folder / "code.bin").c_str();
        const int burnt = std::string(road.board) == "kelvoUsbPro" ? worker.brenneKelvoUsbPro(code, gone, "")
                                                                   : worker.brenneKelvoUsbMini(gone, code, "");
        EXPECT_EQ(burnt, 0);
        EXPECT_TRUE(Drained(worker.outputManager).says("Fehler: Zugriff auf die Datei '" + folder / "weg.hex" +
                                                       "' fehlgeschlagen."));
        board.stop();
        EXPECT_EQ(board.log().find("programming mode on"), std::string::npos) << board.log();
    }
}
