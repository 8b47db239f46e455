// The AVR910/AVR109 driver on the simulated board with our AVR109 bootloader and on the AVR910 peer: jobs, verification, reports and failures.
#include "device/SAvrProg911.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KIV_EVENT/SEvent.h"
#include "KIV_EVENT/SEventHandler.h"
#include "KIV_EVENT/SEventManager.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/SAvrBoardData.h"
#include "device/SComPort.h"
#include "device/SHexFile.h"
#include "platform/UiThread.h"
#include "rig/SimBoard.h"
#include "support/Bytes.h"
#include "support/McuDatabaseFolder.h"
#include "support/TempFolder.h"

namespace {

using testsupport::bytesOf;
using testsupport::memOf;
using testsupport::randomBytes;

std::string prefix(const std::vector<uint8_t>& memory, size_t count)
{
    return std::string(memory.begin(), memory.begin() + static_cast<long>(std::min(count, memory.size())));
}

// Notes "code:text" of every class-10000 event; a hook may act on one (pull the line).
class Events : public SEventHandler {
public:
    int onEvent(SEvent* event) override
    {
        const std::string text = std::to_string(event->code) + ":" + event->text.getBuffer();
        seen.push_back(text);
        if (hook)
            hook(text);
        return 1;
    }
    bool has(const std::string& text) const { return std::find(seen.begin(), seen.end(), text) != seen.end(); }
    std::vector<std::string> seen;
    std::function<void(const std::string&)> hook;
};

rig::SimBoard::Config bootloaderBoard()
{
    rig::SimBoard::Config config;
    config.images = {rig::SimBoard::firmware("avr109_atmega328p_115200.hex")};
    return config;
}

rig::SimBoard::Config peer(std::vector<std::string> options, std::vector<uint8_t> flash = {})
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer()};
    config.peer.insert(config.peer.end(), options.begin(), options.end());
    config.flash = std::move(flash);
    return config;
}

class SAvrProg911Test : public testing::Test {
protected:
    void SetUp() override
    {
        platform::initUiThread();
        useMcuDatabase(generatedMcuDatabase());
        events.addHandler(&recorder);
        record.eventManager = &events;
        record.mcuDatabase = &avrMcuXml;
        record.serialPort = &port;
    }

    // Starts the board, opens the port on it and selects the processor.
    void connect(rig::SimBoard& board, const char* mcu)
    {
        ASSERT_TRUE(board.start()) << board.error();
        port.settings.fromString((board.port() + ",115200,N,8,1").c_str());
        ASSERT_EQ(port.open("", nullptr), 1) << port.errorText.getBuffer();
        ASSERT_EQ(avrMcuXml.setMcu(mcu), 1);
    }

    std::string errors() const { return prog.errorText.getBuffer(); }

    TempFolder folder;
    SComPort port;
    SAvrBoardData record;
    SEventManager events;
    Events recorder;
    SAvrProg911 prog{&record};
};

struct Road {
    const char* name;
    rig::SimBoard::Config board;
    const char* mcu;
    size_t flashSize, eepromSize;
    const char* verifyRecord;  // the last flash read record of a read-back verification, or ""
};

}  // namespace

// Writes flash and EEPROM, verifies them, reads them back and reads the signature, on every
// road: block mode with the checksum, block mode with read-back (version 2.2), byte mode.
TEST_F(SAvrProg911Test, WritesVerifiesAndReadsBackOnEveryRoad)
{
    const Road roads[] = {
        {"avr109 bootloader", bootloaderBoard(), "ATmega328P", 9000, 300, ""},
        {"avr910 checksum", peer({}), "ATmega8", 5000, 200, ""},
        {"avr910 read-back", peer({"--version", "22"}), "ATmega8", 3001, 200, "0:flash|read|3001|3001"},
        {"avr910 byte mode", peer({"--block", "0"}), "ATmega8", 1001, 50, "0:flash|read|1001|1001"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        recorder.seen.clear();
        rig::SimBoard board(road.board);
        connect(board, road.mcu);
        const std::string flash = randomBytes(road.flashSize, 1), eeprom = randomBytes(road.eepromSize, 2);

        SMapStringToMem jobs;
        jobs.setAt("write-flash", memOf(flash));
        jobs.setAt("write-eeprom", memOf(eeprom));
        jobs.setAt("read-eeprom", SMem());
        jobs.setAt("read-signature", SMem());
        jobs.setAt("read-swVersion", SMem());
        EXPECT_EQ(prog.execute(jobs), 1) << errors();
        const auto sizes = std::to_string(road.flashSize) + "|" + std::to_string(road.flashSize);
        EXPECT_TRUE(recorder.has("2:flash|write|" + sizes));
        EXPECT_TRUE(recorder.has("2:flash|verify|" + sizes));
        EXPECT_TRUE(recorder.has("2:flash|ok|" + sizes));
        if (*road.verifyRecord) {
            EXPECT_TRUE(recorder.has(std::string("2:") + (road.verifyRecord + 2)));
        }
        EXPECT_TRUE(recorder.has("2:eeprom|ok|" + std::to_string(road.eepromSize) + "|" +
                                 std::to_string(road.eepromSize)));
        EXPECT_EQ(recorder.seen.back(), "1:OK");
        const std::string eepromBack = bytesOf(jobs.get("read-eeprom"));
        EXPECT_EQ(static_cast<int>(eepromBack.size()), avrMcuXml.getEepromSize(""));
        EXPECT_TRUE(eepromBack.substr(0, eeprom.size()) == eeprom);
        const std::string signature = bytesOf(jobs.get("read-signature"));
        EXPECT_EQ(signature.size(), 3u);
        EXPECT_EQ(signature[2], '\x1E') << "AVR910 sends the signature's last byte first";
        port.close(0);
        board.stop();
        EXPECT_TRUE(prefix(board.flash(), flash.size()) == flash);
        EXPECT_TRUE(prefix(board.eeprom(), eeprom.size()) == eeprom);
    }
}

// Flash goes out of and into files; fuses, lock and calibration bytes on the AVR910 peer.
TEST_F(SAvrProg911Test, FilesFusesLockAndCalibration)
{
    rig::SimBoard board(peer({}));
    connect(board, "ATmega8");
    const std::string flash = randomBytes(700, 5);
    SMem image = memOf(flash);
    // Intel HEX by its content: a download saved as text is burnt as the code it holds.
    ASSERT_EQ(SHexFile().write((folder / "in.txt").c_str(), image), 1);
    writeBytes(folder / "raw.eep", std::string("\x01\x02\xFE", 3));

    SMapStringToMem jobs;
    jobs.setAt("write-flash-file", memOf(folder / "in.txt"));
    jobs.setAt("write-eeprom-file", memOf(folder / "raw.eep"));
    jobs.setAt("read-flash-file", memOf(folder / "out.hex"));
    jobs.setAt("write-lfuse", memOf("\xE4"));
    jobs.setAt("write-hfuse", memOf("\xC9"));
    jobs.setAt("write-lock", memOf("\xFC"));
    jobs.setAt("read-fuse", SMem());
    jobs.setAt("read-lock", SMem());
    jobs.setAt("read-calibration", SMem(4));
    EXPECT_EQ(prog.execute(jobs), 1) << errors();
    EXPECT_TRUE(recorder.has("2:lfuse|ok"));
    EXPECT_TRUE(recorder.has("2:lock|ok"));
    EXPECT_EQ(bytesOf(jobs.get("read-fuse")), "\xE4");
    EXPECT_EQ(bytesOf(jobs.get("read-lock")), "\xFC");
    EXPECT_EQ(bytesOf(jobs.get("read-calibration")), "\xA1\xB2\xC3\xD4");
    SMem back;
    ASSERT_EQ(SHexFile().read((folder / "out.hex").c_str(), back), 1);
    EXPECT_TRUE(bytesOf(back) == flash) << "erased tail cut, data kept";
    port.close(0);
    board.stop();
    EXPECT_EQ(prefix(board.eeprom(), 3), std::string("\x01\x02\xFE", 3));
    EXPECT_EQ(board.fuses(), (std::vector<uint8_t>{0xE4, 0xC9, 0xFF, 0xFC}));
}

// Each failure ends in a German error text, a failure event, programming mode left where the
// line still works, and a port that closes.
TEST_F(SAvrProg911Test, FailuresEndInGermanErrorsAndLeaveProgrammingMode)
{
    const std::string flash = randomBytes(600, 9);
    struct Case {
        const char* name;
        rig::SimBoard::Config board;
        const char* key;
        std::string value;
        std::string error;
        bool erased;  // the chip erase ran
    };
    writeBytes(folder / "bad.eep", ":10000000FFFF\r\n");
    writeBytes(folder / "cut.hex", ":0100000011EE\r\n");
    writeBytes(folder / "notiz.txt", "Flash: 0C 94 34 00\n");
    const Case cases[] = {
        {"no auto-increment", peer({"--no-autoinc"}, std::vector<uint8_t>(flash.begin(), flash.end())), "write-flash",
         "abc", "Fehler: AutoIncrement wird benötigt aber nicht unterstützt.\r\n", false},
        {"block size 0", peer({"--zero-block"}), "read-lock", "",
         "Fehler: Der Programmer meldet Blockmode mit der Blockgröße 0.\r\n", false},
        {"unknown memory", peer({}), "write-userrow", "x", "Fehler: unbekannter Aufruf: write-userrow\r\n", false},
        {"unknown operation", peer({}), "erase-flash", "",
         "Fehler: SAvrProg911::execute(..) ungültiger Aufruf 'erase-flash'\r\n", false},
        {"HEX text that does not parse", peer({}), "write-eeprom-file", folder / "bad.eep",
         "Fehler: Die Datei '" + (folder / "bad.eep") +
             "' ist keine gültige Intel-HEX-Datei: Zeile 1: Die Länge des Datensatzes passt nicht zu seiner "
             "Byteanzahl.\r\n",
         false},
        {"HEX download cut short", peer({}), "write-flash-file", folder / "cut.hex",
         "Fehler: Die Datei '" + (folder / "cut.hex") +
             "' ist keine gültige Intel-HEX-Datei: Zeile 2: Der Endedatensatz fehlt: Die Datei ist unvollständig.\r\n",
         false},
        {"text that is no image", peer({}, std::vector<uint8_t>(flash.begin(), flash.end())), "write-flash-file",
         folder / "notiz.txt",
         "Fehler: Die Datei '" + (folder / "notiz.txt") +
             "' ist keine Intel-HEX-Datei; rohe Bytes werden nur aus Dateien mit der Endung .bin, .eep oder .tmp "
             "gebrannt.\r\n",
         false},
        {"larger than the flash", peer({}, std::vector<uint8_t>(flash.begin(), flash.end())), "write-flash",
         std::string(8193, 'x'),
         "Fehler: Das Abbild ist 8193 Bytes groß, der Flash des Prozessors fasst nur 8192 Bytes.\r\n", false},
        {"EEPROM beyond 16-bit addresses", peer({}), "write-eeprom", std::string(0x10001, 'x'),
         "Fehler: Das Abbild ist 65537 Bytes groß, der EEPROM des Prozessors fasst nur 512 Bytes.\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.seen.clear();
        rig::SimBoard board(c.board);
        connect(board, "ATmega8");
        SMapStringToMem jobs;
        jobs.setAt(c.key, memOf(c.value));
        EXPECT_EQ(prog.execute(jobs), 0);
        EXPECT_EQ(errors(), c.error);
        EXPECT_EQ(recorder.seen.back(), "0:" + errors());
        port.close(0);
        board.stop();
        EXPECT_NE(board.log().find("leave"), std::string::npos) << board.log();
        EXPECT_EQ(board.log().find("erase") != std::string::npos, c.erased) << board.log();
        if (!c.board.flash.empty()) {
            EXPECT_TRUE(prefix(board.flash(), flash.size()) == flash) << "no erase before a write that cannot run";
        }
    }
}

// The chip erase of a flash write comes before everything else of the map, and an image with
// nothing in it erases nothing.
TEST_F(SAvrProg911Test, TheFlashWriteErasesFirstAndNothingErasesNothing)
{
    const std::string flash = randomBytes(900, 21), eeprom = randomBytes(100, 22);
    {
        SCOPED_TRACE("EEPROM before flash in the map");
        rig::SimBoard board(peer({}));
        connect(board, "ATmega8");
        SMapStringToMem jobs;
        jobs.setAt("write-eeprom", memOf(eeprom));
        jobs.setAt("write-lock", memOf("\xFC"));
        jobs.setAt("write-flash", memOf(flash));
        EXPECT_EQ(prog.execute(jobs), 1) << errors();
        port.close(0);
        board.stop();
        EXPECT_TRUE(prefix(board.flash(), flash.size()) == flash);
        EXPECT_TRUE(prefix(board.eeprom(), eeprom.size()) == eeprom) << "the EEPROM survives the erase";
        EXPECT_EQ(board.fuses()[3], 0xFC);
    }
    writeBytes(folder / "empty.hex", ":00000001FF\r\n");
    writeBytes(folder / "empty.bin", "");
    for (const char* file : {"empty.hex", "empty.bin"}) {
        SCOPED_TRACE(file);
        recorder.seen.clear();
        rig::SimBoard board(peer({}, std::vector<uint8_t>(flash.begin(), flash.end())));
        connect(board, "ATmega8");
        SMapStringToMem jobs;
        jobs.setAt("write-flash-file", memOf(folder / file));
        EXPECT_EQ(prog.execute(jobs), 1) << errors();
        EXPECT_TRUE(recorder.has("2:Das Abbild für den Flash enthält keine Daten: Es wird nichts gebrannt."));
        port.close(0);
        board.stop();
        EXPECT_EQ(board.log().find("erase"), std::string::npos) << board.log();
        EXPECT_TRUE(prefix(board.flash(), flash.size()) == flash);
    }
}

// A board that echoes (no programmer), a line with nobody behind it, and a peer killed in the
// middle of a flash write.
TEST_F(SAvrProg911Test, DamagedRepliesSilenceAndAPulledLine)
{
    {
        SCOPED_TRACE("echo instead of a programmer");
        rig::SimBoard::Config echo;
        echo.images = {rig::SimBoard::firmware("echo_atmega328p_115200.hex")};
        rig::SimBoard board(echo);
        connect(board, "ATmega328P");
        SMapStringToMem jobs;
        EXPECT_EQ(prog.execute(jobs), 0);
        EXPECT_NE(errors().find("Fehler: "), std::string::npos) << errors();
        port.close(0);
        EXPECT_EQ(port.isOpen(), 0);
    }
    {
        SCOPED_TRACE("silent");
        rig::SimBoard board(peer({}));
        ASSERT_TRUE(board.start()) << board.error();
        board.stop();  // the link is gone with it: open a pty that nobody answers
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        grantpt(master);
        unlockpt(master);
        port.settings.fromString((std::string(ptsname(master)) + ",19200,N,8,1").c_str());
        ASSERT_EQ(port.open("", nullptr), 1);
        SMapStringToMem jobs;
        EXPECT_EQ(prog.execute(jobs), 0);
        EXPECT_EQ(errors(), "Fehler: beim Starten des Programmierungs Modus.\r\n");
        port.close(0);
        close(master);
    }
    {
        SCOPED_TRACE("pulled line");
        rig::SimBoard board(peer({"--block", "64"}));
        connect(board, "ATmega8");
        recorder.hook = [&](const std::string& text) {
            if (text == "2:flash|write|1024|6000")
                board.stop();
        };
        SMapStringToMem jobs;
        jobs.setAt("write-flash", memOf(randomBytes(6000, 3)));
        EXPECT_EQ(prog.execute(jobs), 0);
        recorder.hook = nullptr;
        EXPECT_NE(errors().find("Fehler: beim Schreiben der Daten.\r\n"), std::string::npos) << errors();
        EXPECT_TRUE(recorder.has("2:flash|error|6000|6000"));
        port.close(0);
        EXPECT_EQ(port.isOpen(), 0);
    }
}

// Identification replies decide block mode, block size and the advanced block mode.
TEST(SAvrProg911Replies, VersionAndBlockReplies)
{
    struct Case {
        std::string version, block;
        int blockMode, advanced, accepted;
    };
    const Case cases[] = {
        {"22", std::string("Y\x01\x00", 3), 1, 0, 1},
        {"23", std::string("Y\x01\x00", 3), 1, 1, 1},
        {"30", std::string("Y\x00\x80", 3), 1, 1, 1},
        {"2/", std::string("Y\x00\x80", 3), 1, 1, 1},  // '/' - '0' wraps to 255
        {"38", std::string("N\x01\x00", 3), 0, 0, 1},
        {"38", "Y\x01", 0, 0, 1},
        {"38", std::string("Y\0\0", 3), 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + "/" + std::to_string(c.block.size()));
        SAvrProg911 prog(nullptr);
        EXPECT_EQ(prog.takeReply('V', memOf(c.version)), 1);
        EXPECT_EQ(prog.takeReply('b', memOf(c.block)), c.accepted);
        EXPECT_EQ(prog.advancedBlockMode(), c.advanced);
    }
    SAvrProg911 prog(nullptr);
    EXPECT_EQ(prog.takeReply('S', memOf("AVR ISP")), 1);
    EXPECT_EQ(prog.takeReply('S', memOf("avr isp")), 0);
    EXPECT_EQ(SAvrProg911::checksumOfReply(memOf("\x01\x02\x03\x04")), 0x01020304u);
}
