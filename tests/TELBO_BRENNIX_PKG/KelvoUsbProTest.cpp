// The Pro programmer's driver against the Pro peer: every operation, connect, failures, abort and a dying peer.
#include "TELBO_BRENNIX_PKG/KelvoUsbPro.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "ProgrammerRig.h"
#include "support/PtyPeer.h"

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
    bool openOn(const std::string& path) { return port.open(path.c_str(), nullptr) == 1; }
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
    const std::string flash = randomBytes(3000, 11), eeprom = randomBytes(200, 12);
    {
        // The EEPROM before the flash in the map survives the device's erase for the flash; the
        // extended fuse's unused bits read as 1 and are no mismatch.
        SMapStringToMem data;
        data.setAt("eeprom", memOf(eeprom));
        data.setAt("flash", memOf(flash));
        data.setAt("fuses", memOf("fuse=0xE2;hfuse=0xD1;efuse=0x05;lock=0x3C"));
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
        EXPECT_EQ(fuses.get("lock").getAt(0) & 0xFF, 0xFC);
        EXPECT_EQ(fuses.get("calibration").getAt(0) & 0xFF, 0x9E);
    }
    EXPECT_EQ(driver.readSignature(), 0x1E950F);
    EXPECT_STREQ(driver.readVersion().getBuffer(), "kelvoUSB Pro, 1.07");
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
    EXPECT_EQ(board->fuses(), (std::vector<uint8_t>{0xE2, 0xD1, 0xFD, 0xFC}));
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
    EXPECT_EQ(driver.burnFuseLock(lock), 0);
    EXPECT_EQ(driver.getStatus(), Programmer::statusChecksum);
    Output out(manager);
    EXPECT_TRUE(out.hasRecord("flash|Fehler|3000|3000")) << out.all();
    int differences = 0;
    for (const auto& l : out.lines)
        differences += l.find("Unterschied bei Byte") != std::string::npos;
    EXPECT_EQ(differences, 21);
    EXPECT_TRUE(out.hasLine("Unterschied bei Byte 0 (org: 0x55 != read: 0x54)"));
    EXPECT_TRUE(out.hasRecord("lock|error"));
    EXPECT_TRUE(out.hasLine("lock: geschrieben 0xFF, gelesen 0xFC"));
}

// A fuse text is read as bytes: a value that is not "0x" and two hexadecimal digits fails the
// burn before anything is sent; names and values may have blanks around them.
TEST_F(ProTest, FuseTextsAreReadAsBytes)
{
    const struct {
        const char* text;
        const char* refused;  // the error line, or "" when it burns
    } cases[] = {
        {"lfuse=E2", "Fehler: Ungültiger Wert für lfuse: 'E2' (erwartet: 0x und zwei Hexadezimalziffern)."},
        {"lfuse=0xE2;hfuse=abc", "Fehler: Ungültiger Wert für hfuse: 'abc'"},
        {"hfuse=0xD9x", "Fehler: Ungültiger Wert für hfuse: '0xD9x'"},
        {"lock=0x3", "Fehler: Ungültiger Wert für lock: '0x3'"},
        {"lfuse", "Fehler: Ungültiger Wert für lfuse: ''"},
        {" lfuse = 0xE4 ; hfuse=0XC9;", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(start());
        SMapStringToMem data;
        data.setAt("flash", memOf(randomBytes(300, 3)));
        data.setAt("fuses", memOf(c.text));
        EXPECT_EQ(driver.writeData(data), *c.refused ? 0 : 1);
        driver.disconnect();
        board->stop();
        Output out(manager);
        if (*c.refused) {
            EXPECT_TRUE(out.hasLine(c.refused)) << out.all();
            EXPECT_EQ(board->log().find("programming mode on"), std::string::npos) << "nothing was sent";
            EXPECT_EQ(board->fuses(), (std::vector<uint8_t>{0x62, 0xD9, 0xFF, 0xFF}));
        } else {
            EXPECT_EQ(board->fuses(), (std::vector<uint8_t>{0xE4, 0xC9, 0xFF, 0xFF}));
        }
    }
}

// An image larger than the chip is refused before anything is sent; a fuse read that times out
// fails.
TEST_F(ProTest, ImagesLargerThanTheChipAndFailedFuseReads)
{
    ASSERT_TRUE(start());
    SMapStringToMem data;
    data.setAt("eeprom", memOf(randomBytes(100, 4)));
    data.setAt("flash", memOf(randomBytes(32769, 5)));
    EXPECT_EQ(driver.writeData(data), 0);
    driver.disconnect();
    board->stop();
    EXPECT_EQ(board->log().find("programming mode on"), std::string::npos);
    EXPECT_TRUE(Output(manager).hasLine(
        "Fehler: Das Abbild ist 32769 Bytes groß, der Flash des Prozessors fasst nur 32768 Bytes."));

    // The reading of the signature at connect is the first line answered.
    ASSERT_TRUE(start({"--silent-after", "3"}));
    SMapStringToMem fuses;
    fuses.setAt("lfuse", memOf("\x11"));
    EXPECT_EQ(driver.readFuseLock(fuses), 0);
    EXPECT_EQ(driver.getStatus(), Programmer::statusTimeout);
    EXPECT_EQ(fuses.get("lfuse").getAt(0), 0x11);
}

// A device that keeps sending lines the driver does not wait for: the command's time limit ends
// the wait all the same.
TEST_F(ProTest, AChatteringDeviceCannotHoldTheReplyOpen)
{
    PtyPeer pty;
    ASSERT_FALSE(pty.slavePath.empty());
    ASSERT_TRUE(driver.openOn(pty.slavePath));
    std::atomic<bool> stop{false};
    std::thread chatter([&] {
        while (!stop)
            pty.send("# Messung 42\n");
    });
    SString reply;
    EXPECT_EQ(driver.sendCmd("@prog readSig", &reply), 0);
    EXPECT_EQ(driver.getStatus(), Programmer::statusTimeout);
    stop = true;
    chatter.join();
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
