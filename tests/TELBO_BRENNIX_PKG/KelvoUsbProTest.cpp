// The Pro programmer's driver against the Pro peer: every operation, connect, failures, abort and a dying peer.
#include "TELBO_BRENNIX_PKG/KelvoUsbPro.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ProgrammerRig.h"

namespace {

class Pro : public KelvoUsbPro {
public:
    std::function<void(const SString&)> onRecord;
    void outStatus(const SString& record) override
    {
        if (onRecord)
            onRecord(record);
        KelvoUsbPro::outStatus(record);
    }
    int portOpen() { return port.isOpen(); }
};

class ProTest : public ::testing::Test {
protected:
    void SetUp() override { loadMcuDatabase(); }

    bool start(std::vector<std::string> extra = {}, const std::string& mcu = "ATmega328P")
    {
        rig::SimBoard::Config config = peerConfig("pro", extra);
        config.peer.erase(std::find(config.peer.begin(), config.peer.end(), "--channel"));
        board = std::make_unique<rig::SimBoard>(config);
        if (!board->start())
            return false;
        configure(driver, board->port(), "500000", mcu);
        driver.manager = &manager;
        return driver.connect() == 1;
    }

    std::unique_ptr<rig::SimBoard> board;
    OutputManager manager;
    Pro driver;
};

TEST_F(ProTest, EveryOperationReachesTheChip)
{
    ASSERT_TRUE(start());
    const std::string flash = randomImage(3000, 11), eeprom = randomImage(200, 12);
    {
        SMapStringToMem data;
        data.setAt("flash", memOf(flash));
        data.setAt("eeprom", memOf(eeprom));
        data.setAt("fuses", memOf("fuse=0xE2;hfuse=0xD1;efuse=0xFD;lock=0x3C"));
        EXPECT_EQ(driver.writeData(data), 1);
    }
    {
        SMapStringToMem data;
        data.setAt("flash", SMem(0));
        data.setAt("eeprom", SMem(0));
        EXPECT_EQ(driver.readData(data), 1);
        EXPECT_EQ(data.get("flash").getSize(), 32768);
        EXPECT_TRUE(bytesOf(data.get("flash")).substr(0, flash.size()) == flash);
        EXPECT_TRUE(bytesOf(data.get("eeprom")).substr(0, eeprom.size()) == eeprom);
    }
    {
        SMapStringToMem fuses;
        for (const char* key : {"hfuse", "lfuse", "lock", "efuse"})
            fuses.setAt(key, SMem(1));
        fuses.setAt("calibration", SMem(1));
        EXPECT_EQ(driver.readFuseLock(fuses), 1);
        EXPECT_EQ(fuses.get("hfuse").getAt(0) & 0xFF, 0xD1);
        EXPECT_EQ(fuses.get("lfuse").getAt(0) & 0xFF, 0xE2);
        EXPECT_EQ(fuses.get("efuse").getAt(0) & 0xFF, 0xFD);
        EXPECT_EQ(fuses.get("lock").getAt(0) & 0xFF, 0x3C);
        EXPECT_EQ(fuses.get("calibration").getAt(0) & 0xFF, 0x9E);
    }
    EXPECT_EQ(driver.readSignature(), 0x1E950F);
    EXPECT_STREQ(driver.readVersion().getBuffer(), "1.07");
    EXPECT_EQ(driver.setIspSpeed(125000), 1);
    EXPECT_EQ(driver.scanParSpeed(), 1);
    SString reply;
    EXPECT_EQ(driver.sendCmd("@prog ispSpeed", &reply), 1);
    EXPECT_STREQ(reply.getBuffer(), "125000");
    driver.disconnect();
    EXPECT_FALSE(driver.portOpen());

    Output out(manager);
    EXPECT_TRUE(out.hasRecord("flash|write|0|3000")) << out.all();
    EXPECT_TRUE(out.hasRecord("flash|write|3000|3000"));
    EXPECT_TRUE(out.hasRecord("flash|ok|3000|3000"));
    EXPECT_TRUE(out.hasRecord("eeprom|ok|200|200"));
    EXPECT_TRUE(out.hasRecord("flash|read|1024|32768"));
    EXPECT_TRUE(out.hasRecord("eeprom|read|1024|1024"));
    for (const char* r : {"lfuse|ok", "hfuse|ok", "efuse|ok", "lock|ok"})
        EXPECT_TRUE(out.hasRecord(r)) << r;
    EXPECT_TRUE(out.hasLine("Die neue ISP-Geschwindigkeit ist 125000 Baud."));
    EXPECT_TRUE(out.hasLine("Die aktuelle Parallel-Geschwindigkeit ist 125000 Baud."));
    // The scan lines become links to set the speed.
    EXPECT_TRUE(out.hasLine("kiv:cmd:setParSpeed:500000")) << out.all();

    board->stop();
    EXPECT_TRUE(std::string(board->flash().begin(), board->flash().begin() + 3000) == flash);
    EXPECT_TRUE(std::string(board->eeprom().begin(), board->eeprom().begin() + 200) == eeprom);
    EXPECT_EQ(board->fuses(), (std::vector<uint8_t>{0xE2, 0xD1, 0xFD, 0x3C}));
}

TEST_F(ProTest, ConnectSwitchesFirstAndChecksTheChip)
{
    EXPECT_FALSE(start({}, "ATmega8"));
    EXPECT_FALSE(driver.portOpen());
    EXPECT_TRUE(Output(manager).hasLine("Fehler: Der Zielchip ist kein ATmega8 (Signatur 0x1e950f)."));
    // A device that answers nothing: a time-out error, the port released.
    EXPECT_FALSE(start({"--silent-after", "0"}));
    EXPECT_FALSE(driver.portOpen());
    EXPECT_EQ(driver.getStatus(), Programmer::statusTimeout);
    Output out(manager);
    EXPECT_TRUE(out.hasLine("Fehler: Timeout")) << out.all();
    // Operations on a closed port fail without sending anything, the speeds included.
    EXPECT_EQ(driver.setParSpeed(100), 0);
    EXPECT_EQ(driver.scanIspSpeed(), 0);
    EXPECT_EQ(driver.readSignature(), 0);
}

TEST_F(ProTest, LineJudgement)
{
    struct Case {
        std::string line;
        KelvoUsbPro::Line kind;
        const char* reply;
    } cases[] = {
        {"ok\r\n", KelvoUsbPro::Line::ok, ""},
        {"ok,0x1e950f\r\n", KelvoUsbPro::Line::ok, "0x1e950f"},
        {"error,kaputt\n", KelvoUsbPro::Line::error, "alt"},
        {"\xBB" "500000 ok\n", KelvoUsbPro::Line::interim, "\xBB" "500000 ok"},
        {"enterPm\n", KelvoUsbPro::Line::other, "alt"},
        {"\n", KelvoUsbPro::Line::other, "alt"},
    };
    for (const auto& c : cases) {
        SString reply("alt");
        EXPECT_EQ(KelvoUsbPro::judgeLine(SString::fromBytes(c.line.data(), int(c.line.size())), reply), c.kind)
            << c.line;
        EXPECT_STREQ(reply.getBuffer(), c.reply) << c.line;
    }
}

TEST_F(ProTest, WrongBurnsAreFound)
{
    ASSERT_TRUE(start({"--corrupt", "200"}));
    SMapStringToMem data;
    data.setAt("flash", memOf(std::string(3000, '\x55')));
    EXPECT_EQ(driver.writeData(data), 0);
    EXPECT_EQ(driver.getStatus(), Programmer::statusChecksum);
    SMapStringToMem lock;
    lock.setAt("lock", memOf("\x3C"));
    driver.burnFuseLock(lock);
    lock.setAt("lock", memOf("\xFF"));
    driver.burnFuseLock(lock);
    EXPECT_EQ(driver.getStatus(), Programmer::statusChecksum);
    Output out(manager);
    EXPECT_TRUE(out.hasRecord("flash|Fehler|3000|3000")) << out.all();
    int differences = 0;
    for (const auto& l : out.lines)
        differences += l.find("Unterschied bei Byte") != std::string::npos;
    EXPECT_EQ(differences, 21);
    EXPECT_TRUE(out.hasLine("Unterschied bei Byte 0 (org: 0x55 != read: 0x54)"));
    EXPECT_TRUE(out.hasRecord("lock|error"));
    EXPECT_TRUE(out.hasLine("lock: geschrieben 0xFF, gelesen 0x3C"));
}

TEST_F(ProTest, FailuresEndWithStatusAndErrorLine)
{
    struct Failure {
        const char* name;
        std::vector<std::string> peer;
        int action;  // 1 abort, 2 kill the peer, at the first write record
        int status;
        const char* line;
    } failures[] = {
        {"silent peer", {"--silent-after", "1"}, 0, Programmer::statusTimeout,
         "Timeout beim Starten des Programmiermodus."},
        {"abort", {}, 1, Programmer::statusAborted, "Abbruch durch Nutzer"},
        {"peer killed", {}, 2, Programmer::statusTimeout, "Timeout beim Schreiben des Flash."},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(start(f.peer, ""));
        failFlashWrite(driver, *board, manager, f.action, f.status, f.line);
        board->stop();
    }
}

}  // namespace
