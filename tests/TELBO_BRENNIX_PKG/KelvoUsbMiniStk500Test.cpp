// The mini programmer's STK500 driver against the STK500v2 peer: every front end, failures, abort and a dying peer.
#include "TELBO_BRENNIX_PKG/KelvoUsbMiniStk500.h"

#include <gtest/gtest.h>

#include <functional>

#include "ProgrammerRig.h"
#include "support/RunTool.h"
#include "support/TempFolder.h"

namespace {

// The driver with a hook on its status records, which run on the job thread.
class Mini : public KelvoUsbMiniStk500 {
public:
    std::function<void(const SString&)> onRecord;
    void outStatus(const SString& record) override
    {
        if (onRecord)
            onRecord(record);
        KelvoUsbMiniStk500::outStatus(record);
    }
    int portOpen() { return port.isOpen(); }
};

class MiniStk500 : public ::testing::Test {
protected:
    void SetUp() override { loadMcuDatabase(); }

    // Starts the peer and connects the driver to it.
    bool start(std::vector<std::string> extra = {}, const std::string& mcu = "ATmega328P")
    {
        board = std::make_unique<rig::SimBoard>(peerConfig("stk500v2", extra));
        if (!board->start())
            return false;
        configure(driver, board->port(), "115200", mcu);
        driver.manager = &manager;
        return driver.connect() == 1;
    }

    std::unique_ptr<rig::SimBoard> board;
    OutputManager manager;
    Mini driver;
};

TEST_F(MiniStk500, WritesVerifiesAndReadsEveryMemory)
{
    ASSERT_TRUE(start({"--interim", "Ziel <ATmega> & bereit"}));
    const std::string flash = randomBytes(5000, 1), eeprom = randomBytes(300, 2);
    {
        // The EEPROM before the flash in the map survives the flash's chip erase; the extended
        // fuse's unused bits read as 1 and are no mismatch.
        SMapStringToMem data;
        data.setAt("eeprom", memOf(eeprom));
        data.setAt("flash", memOf(flash));
        data.setAt("fuses", memOf("lfuse=0xE2;hfuse=0xD1;efuse=0x05;lock=0x3C"));
        EXPECT_EQ(driver.writeData(data), 1);
        EXPECT_EQ(driver.getJobCount(), 0);
    }
    {
        SMapStringToMem data;
        data.setAt("flash", SMem(0));
        data.setAt("eeprom", SMem(0));
        EXPECT_EQ(driver.readData(data), 1);
        EXPECT_TRUE(bytesOf(data.get("flash")).substr(0, flash.size()) == flash);
        EXPECT_EQ(data.get("flash").getSize(), 32768);
        EXPECT_TRUE(bytesOf(data.get("eeprom")).substr(0, eeprom.size()) == eeprom);
    }
    {
        SMapStringToMem fuses;
        for (const char* key : {"hfuse", "lfuse", "efuse", "lock"})
            fuses.setAt(key, SMem(1));
        fuses.setAt("calibration", SMem(1));
        EXPECT_EQ(driver.readFuseLock(fuses), 1);
        EXPECT_EQ(fuses.get("lfuse").getAt(0) & 0xFF, 0xE2);
        EXPECT_EQ(fuses.get("hfuse").getAt(0) & 0xFF, 0xD1);
        EXPECT_EQ(fuses.get("efuse").getAt(0) & 0xFF, 0xFD);
        EXPECT_EQ(fuses.get("lock").getAt(0) & 0xFF, 0xFC);
        EXPECT_EQ(fuses.get("calibration").getAt(0) & 0xFF, 0x9E);
    }
    EXPECT_EQ(driver.readSignature(), 0x1E950F);
    EXPECT_EQ(std::string(driver.readVersion().getBuffer()), "2.10");
    driver.disconnect();
    EXPECT_FALSE(driver.portOpen());

    Output out(manager);
    EXPECT_TRUE(out.hasRecord("flash|write|5000|5000")) << out.all();
    EXPECT_TRUE(out.hasRecord("flash|write|256|5000"));
    EXPECT_TRUE(out.hasRecord("eeprom|verify|300|300"));
    EXPECT_TRUE(out.hasRecord("eeprom|ok|300|300"));
    EXPECT_TRUE(out.hasRecord("flash|read|32768|32768"));
    for (const char* r : {"lfuse|ok", "hfuse|ok", "efuse|ok", "lock|ok"})
        EXPECT_TRUE(out.hasRecord(r)) << r;
    EXPECT_TRUE(out.hasLine("schreibe Flash: 5000 Bytes"));
    // The programmer's own text arrives escaped.
    EXPECT_TRUE(out.hasLine("Ziel &lt;ATmega&gt; &amp; bereit")) << out.all();
    EXPECT_FALSE(out.hasLine("<ATmega>"));

    board->stop();
    EXPECT_TRUE(std::string(board->flash().begin(), board->flash().begin() + 5000) == flash);
    EXPECT_TRUE(std::string(board->eeprom().begin(), board->eeprom().begin() + 300) == eeprom);
    EXPECT_EQ(board->fuses(), (std::vector<uint8_t>{0xE2, 0xD1, 0xFD, 0xFC}));
    EXPECT_NE(board->log().find("programming mode off"), std::string::npos);
}

TEST_F(MiniStk500, ConnectChecksSignOnAndChip)
{
    // A chip other than the configured one: the port is closed again.
    board = std::make_unique<rig::SimBoard>(peerConfig("stk500v2"));
    ASSERT_TRUE(board->start());
    configure(driver, board->port(), "115200", "ATmega8");
    driver.manager = &manager;
    EXPECT_EQ(driver.connect(), 0);
    EXPECT_FALSE(driver.portOpen());
    EXPECT_TRUE(Output(manager).hasLine("Fehler: Der Zielchip ist kein ATmega8 (Signatur 0x1e950f)."));
    // Without an MCU the signature is not checked.
    configure(driver, board->port(), "115200");
    EXPECT_EQ(driver.connect(), 1);
    driver.disconnect();
    Mini unset;
    unset.manager = &manager;
    SMapStringToMem data;
    EXPECT_EQ(unset.connect(), 0);
    EXPECT_EQ(unset.writeData(data), 0);
    EXPECT_EQ(unset.readVersion().getLength(), 0);
    // Each failed connect leaves a German line for the caller.
    configure(driver, "/dev/ttyNOTHERE", "115200");
    EXPECT_EQ(driver.connect(), 0);
    board->stop();
    board = std::make_unique<rig::SimBoard>(peerConfig("pro"));
    ASSERT_TRUE(board->start());
    configure(driver, board->port(), "115200");
    EXPECT_EQ(driver.connect(), 0);
    driver.disconnect();
    Output out(manager);
    EXPECT_TRUE(out.hasLine("Fehler: Es wurde noch kein Port eingestellt.")) << out.all();
    // Shown as HTML: the port name is escaped, with the rest of the text.
    EXPECT_TRUE(out.hasLine("Fehler: Der Port /dev/ttyNOTHERE konnte nicht ge&ouml;ffnet werden.")) << out.all();
    EXPECT_TRUE(out.hasLine("Fehler: Der Programmer meldet sich nicht mit seiner STK500-Firmware (Antwort: '')."))
        << out.all();
}

// The lock bits only ever clear: writing them back to 0xFF reads back 0xFC, an error that fails
// the burn; the two unused bits read as 1 and are no error.
TEST_F(MiniStk500, FuseAndLockWritesAreReadBack)
{
    ASSERT_TRUE(start());
    SMapStringToMem first;
    first.setAt("lock", memOf("\x3C"));
    EXPECT_EQ(driver.burnFuseLock(first), 1);
    EXPECT_EQ(driver.getStatus(), 0);
    SMapStringToMem second;
    second.setAt("lock", memOf("\xFF"));
    second.setAt("lfuse", memOf("\xE2"));
    EXPECT_EQ(driver.burnFuseLock(second), 0);
    EXPECT_EQ(driver.getStatus(), Programmer::statusChecksum);
    Output out(manager);
    EXPECT_TRUE(out.hasRecord("lock|ok"));
    EXPECT_TRUE(out.hasRecord("lock|error")) << out.all();
    EXPECT_FALSE(out.hasRecord("lfuse|ok"));
    EXPECT_TRUE(out.hasLine("lock: geschrieben 0xFF, gelesen 0xFC")) << out.all();
}

// Two EEPROM bytes stored in each other's place keep the sum: the bytes themselves are compared.
TEST_F(MiniStk500, SwappedEepromBytesAreFound)
{
    ASSERT_TRUE(start({"--swap-eeprom", "10"}));
    SMapStringToMem data;
    data.setAt("eeprom", memOf("0123456789AB"));
    EXPECT_EQ(driver.writeData(data), 0);
    EXPECT_EQ(driver.getStatus(), Programmer::statusChecksum);
    Output out(manager);
    EXPECT_TRUE(out.hasRecord("eeprom|Fehler|12|12")) << out.all();
    EXPECT_TRUE(out.hasLine("Unterschied bei Byte 10 (org: 0x41 != read: 0x42)")) << out.all();
    EXPECT_TRUE(out.hasLine("Unterschied bei Byte 11 (org: 0x42 != read: 0x41)"));
}

struct Failure {
    const char* name;
    std::vector<std::string> peer;
    // 0: none; 1: abort at the first block; 2: kill the peer at the first block.
    int action;
    int status;
    const char* line;
    bool leftProgramming;
};

// Each failure ends with its status and German error line, the target out of programming
// mode where the peer still lives, and the port released by disconnect.
TEST_F(MiniStk500, FailuresEndWithStatusAndErrorLine)
{
    const Failure failures[] = {
        {"silent peer", {"--silent-after", "1"}, 0, Programmer::statusTimeout,
         "Timeout beim Starten des Programmiermodus.", false},
        {"damaged frame", {"--damage", "5"}, 0, Programmer::statusBlockFailed, "Timeout beim Schreiben des Flash.",
         true},
        {"abort", {}, 1, Programmer::statusAborted, "Abbruch durch Nutzer", true},
        {"peer killed", {}, 2, Programmer::statusBlockFailed, "Timeout beim Schreiben des Flash.", true},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(start(f.peer, ""));
        Output out = failFlashWrite(driver, *board, manager, f.action, f.status, f.line);
        EXPECT_FALSE(out.hasRecord("flash|write|4000|4000"));
        board->stop();
        const std::string log = board->log();
        if (!f.leftProgramming) {
            EXPECT_EQ(log.find("programming mode on"), std::string::npos) << log;
        } else if (f.action != 2) {
            EXPECT_NE(log.find("programming mode off"), std::string::npos) << log;
        }
    }
}

// avrdude writes, reads and verifies every memory through the peer, which leaves them as asked.
TEST(Stk500v2Peer, AvrdudeWritesReadsAndVerifies)
{
    TempFolder folder;
    const std::string flash = randomBytes(9000, 3), eeprom = randomBytes(500, 4);
    writeBytes(folder / "flash.bin", flash);
    writeBytes(folder / "eeprom.bin", eeprom);
    rig::SimBoard board(peerConfig("stk500v2"));
    ASSERT_TRUE(board.start()) << board.error();
    std::vector<std::string> args = {"avrdude", "-P", board.port(), "-c", "stk500v2", "-p", "m328p", "-b", "115200",
                                     "-U", "flash:w:" + (folder / "flash.bin") + ":r",
                                     "-U", "eeprom:w:" + (folder / "eeprom.bin") + ":r",
                                     "-U", "lfuse:w:0xE2:m", "-U", "hfuse:w:0xD1:m", "-U", "efuse:w:0xFD:m",
                                     "-U", "lock:w:0x3C:m",
                                     "-U", "flash:r:" + (folder / "flash-back.bin") + ":r",
                                     "-U", "eeprom:r:" + (folder / "eeprom-back.bin") + ":r"};
    std::string log;
    EXPECT_EQ(runTool(args, &log, folder / "avrdude.log"), 0) << log;
    EXPECT_NE(log.find("bytes of flash verified"), std::string::npos) << log;
    EXPECT_NE(log.find("bytes of eeprom verified"), std::string::npos) << log;
    EXPECT_NE(log.find("1 byte of lock verified"), std::string::npos) << log;
    board.stop();
    EXPECT_TRUE(std::string(board.flash().begin(), board.flash().begin() + 9000) == flash);
    EXPECT_TRUE(std::string(board.eeprom().begin(), board.eeprom().begin() + 500) == eeprom);
    // The chip reads the unused bits as 1, and avrdude ignores them when it verifies.
    EXPECT_EQ(board.fuses(), (std::vector<uint8_t>{0xE2, 0xD1, 0xFD, 0xFC}));
    EXPECT_TRUE(readBytes(folder / "flash-back.bin").substr(0, flash.size()) == flash);
    EXPECT_TRUE(readBytes(folder / "eeprom-back.bin").substr(0, eeprom.size()) == eeprom);
}

}  // namespace
