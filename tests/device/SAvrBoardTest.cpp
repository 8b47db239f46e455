// The board connection against the programmer peers and simulated boards: settings, probing, search, read-out, bootloader board, data connection.
#include "device/SAvrBoard.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "KIV_SYSTEM/SMapStringToMem.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/Cp210x.h"
#include "device/SHexFile.h"
#include "platform/UiThread.h"
#include "rig/SimBoard.h"
#include "support/BoxRecorder.h"
#include "support/McuDatabaseFolder.h"
#include "support/PtyPeer.h"
#include "support/TempFolder.h"

namespace {

std::string text(const SString& s)
{
    return s.getBuffer();
}

rig::SimBoard::Config peer(std::vector<std::string> options)
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer()};
    config.peer.insert(config.peer.end(), options.begin(), options.end());
    return config;
}

class SAvrBoardTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::initUiThread();
        useMcuDatabase(generatedMcuDatabase());
        // The search opens the user configuration once for the whole program: its folder
        // must outlive every test.
        static TempFolder configuration;
        setenv("XDG_CONFIG_HOME", configuration.path.c_str(), 1);
        // No real serial ports and no CP210x driver: the search sees only the test's ports.
        std::filesystem::create_directories(folder / "sys/class/tty");
        Cp210x::setSysfsRoot((folder / "sys").c_str());
        unsetenv("PENDRIX_EXTRA_PORTS");
    }
    void TearDown() override
    {
        Cp210x::setSysfsRoot("");
        unsetenv("PENDRIX_EXTRA_PORTS");
    }

    std::string stack() { return text(board.connectStack.join(";")); }

    TempFolder folder;
    BoxRecorder boxes;
    SAvrBoard board;
};

}  // namespace

TEST_F(SAvrBoardTest, InitProgKeepsPortNamesAndReportsEveryMissingValue)
{
    const struct {
        const char* port;
        const char* settings;
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0,19200"},
        {"ttyACM0,9600,n,8,1", "ttyACM0,9600,N,8,1"},
        {"lpt1", "LPT1"},
        {"usb", "USB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(board.initProg(c.port, "ATmega8", "avr910", ""), 1) << text(board.errorText);
        EXPECT_EQ(text(board.boardData.portSettings), c.settings);
    }
    EXPECT_EQ(board.progType, SAvrBoard::ProgAvr910);
    EXPECT_EQ(text(board.boardData.avrdudeFolder), "/usr/bin");

    EXPECT_EQ(board.initProg("", "", "", ""), 0);
    const std::string errors = text(board.errorText);
    const size_t port = errors.find("Port"), mcu = errors.find("Prozessor"), programmer = errors.find("Programmer");
    EXPECT_TRUE(port < mcu && mcu < programmer && programmer != std::string::npos) << errors;

    EXPECT_EQ(board.initProg("ttyS0", "ATmega8", "unknown", ""), 1);
    EXPECT_EQ(board.connectProg(), 1);
    EXPECT_EQ(stack(), "prog,unknown");
    SMapStringToMem jobs;
    EXPECT_EQ(board.executeJobs(jobs), 1);
    EXPECT_EQ(board.initProg("ttyS1", "ATmega16", "avr910", ""), 0);
    EXPECT_NE(boxes.take().find("solange der Programmer verbunden ist"), std::string::npos);
    EXPECT_EQ(text(board.boardData.portSettings), "ttyS0,19200");
}

// The search walks the listed ports: a silent one is passed over, the AVR910 peer and the
// command-channel peer are each found as what they are, with the processor they carry.
TEST_F(SAvrBoardTest, SearchFindsEachPeerByKindAndIgnoresASilentPort)
{
    PtyPeer silent;
    rig::SimBoard avr910(peer({}));
    rig::SimBoard channel(peer({"--channel", "--chip", "atmega328p"}));
    ASSERT_TRUE(avr910.start()) << avr910.error();
    ASSERT_TRUE(channel.start()) << channel.error();

    setenv("PENDRIX_EXTRA_PORTS", (silent.slavePath + ":" + avr910.port()).c_str(), 1);
    EXPECT_EQ(board.searchAndConnect("", ""), 1) << text(board.errorText);
    EXPECT_EQ(board.progType, SAvrBoard::ProgAvr911);
    EXPECT_EQ(board.channelKind, SAvrBoard::ChannelPlain);
    EXPECT_EQ(text(board.boardData.mcuName), "ATmega8");
    EXPECT_EQ(stack(), "prog," + avr910.port() + ",19200");
    EXPECT_EQ(board.searchAndConnect("", ""), 1) << "a connected board searches nothing";
    board.disconnect();

    setenv("PENDRIX_EXTRA_PORTS", (silent.slavePath + ":" + channel.port()).c_str(), 1);
    EXPECT_EQ(board.searchAndConnect("", ""), 1) << text(board.errorText);
    EXPECT_EQ(board.channelKind, SAvrBoard::ChannelKelvoUsb);
    EXPECT_EQ(text(board.boardData.mcuName), "ATmega328P");
    EXPECT_EQ(board.isKelvoUsbChannel(), 1);
    EXPECT_NE(text(board.getVersion()).find("KelvoUSB"), std::string::npos);
    board.disconnect();

    setenv("PENDRIX_EXTRA_PORTS", silent.slavePath.c_str(), 1);
    EXPECT_EQ(board.searchAndConnect("", ""), 0);
    EXPECT_NE(text(board.errorText).find("kein Programmer gefunden"), std::string::npos);
    EXPECT_EQ(board.serialPort.isOpen(), 0);
    EXPECT_EQ(board.connectStack.getCount(), 0);
    EXPECT_EQ(board.searchAndConnect("", "kelvousb"), 0) << "no CP210x driver: nothing to try";
    EXPECT_EQ(boxes.take(), "");
}

// Signature, processor name, fuses, flash and EEPROM read through the board from the peer's chip.
TEST_F(SAvrBoardTest, ReadsTheTargetOut)
{
    SString name;
    EXPECT_EQ(board.getMcuName(name), 0);
    EXPECT_NE(boxes.take().find("Programmer ist nicht verbunden"), std::string::npos);

    rig::SimBoard avr910(peer({}));
    ASSERT_TRUE(avr910.start()) << avr910.error();
    ASSERT_EQ(board.initProg(avr910.port().c_str(), "ATmega16", "avr910", ""), 1);
    ASSERT_EQ(board.connectProg(), 1) << text(board.errorText);
    EXPECT_EQ(board.getMcuName(name), 1) << text(board.errorText);
    EXPECT_EQ(text(name), "ATmega8");
    SString signature;
    EXPECT_EQ(board.getDeviceSignature(signature), 1);
    EXPECT_EQ(text(signature), "07931E") << "AVR910 sends the last byte first";

    SMem fuses;
    EXPECT_EQ(board.readMem("lfuse,hfuse,lock,lfuse", fuses), 1) << text(board.errorText);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fuses.getBuffer()), size_t(fuses.getSize())),
              "\xE1\xD9\xFF");
    ASSERT_EQ(avrMcuXml.setMcu("ATmega8"), 1);
    SMem flash, eeprom;
    EXPECT_EQ(board.readMem("flash", flash), 1);
    EXPECT_EQ(board.readMem("eeprom", eeprom), 1);
    EXPECT_EQ(flash.getSize(), 8192);
    EXPECT_EQ(eeprom.getSize(), 512);
    EXPECT_EQ(flash.getAt(100), 0xFF);
    board.disconnect();
    EXPECT_EQ(board.serialPort.isOpen(), 0);
}

// The bootloader board is picked by its programmer name and burns a HEX file through the board.
TEST_F(SAvrBoardTest, BurnsTheBootloaderBoard)
{
    rig::SimBoard control(peer({"--protocol", "control", "--chip", "atmega328p"}));
    ASSERT_TRUE(control.start()) << control.error();
    ASSERT_EQ(board.initProg(control.port().c_str(), "ATmega328P", "KelvoControl", ""), 1);
    ASSERT_EQ(board.connectProg(), 1) << text(board.errorText);
    EXPECT_EQ(board.progType, SAvrBoard::ProgControl);
    EXPECT_EQ(board.channelKind, SAvrBoard::ChannelControl);
    std::mt19937 random(3);
    std::string image(2000, '\0');
    for (auto& b : image)
        b = char(random());
    SMem mem(0);
    mem.append(image.data(), int(image.size()));
    ASSERT_EQ(SHexFile().write((folder / "app.hex").c_str(), mem), 1);
    EXPECT_EQ(board.burnHex((folder / "app.hex").c_str()), 1) << text(board.errorText);
    SMem unused;
    EXPECT_EQ(board.readMem("flash", unused), 0);
    EXPECT_NE(text(board.errorText).find("nicht unterstützt"), std::string::npos);
    board.disconnect();
    control.stop();
    EXPECT_EQ(std::string(control.flash().begin(), control.flash().begin() + 2000), image);
}

TEST_F(SAvrBoardTest, ParallelPortWithoutPortFails)
{
    if (std::filesystem::exists("/dev/parport0"))
        GTEST_SKIP() << "this machine has a parallel port";
    ASSERT_EQ(board.initProg("lpt1", "ATmega8", "sp12", ""), 1);
    EXPECT_EQ(board.connectProg(), 0);
    EXPECT_NE(text(board.errorText).find("giveio.sys konnte nicht installiert"), std::string::npos);
    EXPECT_EQ(board.connectStack.getCount(), 0);
}

// The data connection borrows the programmer's port at 9600 Bd, talks to the echo firmware
// behind the programmer, and gives the port back at the programmer's 19200 Bd.
TEST_F(SAvrBoardTest, DataConnectionBorrowsAndGivesBackThePort)
{
    rig::SimBoard::Config echoConfig;
    echoConfig.images = {rig::SimBoard::firmware("echo_atmega328p_9600.hex")};
    rig::SimBoard echo(echoConfig);
    ASSERT_TRUE(echo.start()) << echo.error();
    rig::SimBoard programmer(peer({"--channel", "--forward", echo.port()}));
    ASSERT_TRUE(programmer.start()) << programmer.error();

    EXPECT_EQ(board.connectData((programmer.port() + ",9600").c_str(), 0), 0);
    EXPECT_NE(boxes.take().find("Vor dem Herstellen einer Datenverbindung"), std::string::npos);

    const std::string port = programmer.port();
    ASSERT_EQ(board.initProg(port.c_str(), "ATmega328P", "avr911", ""), 1);
    ASSERT_EQ(board.connectProg(), 1) << text(board.errorText);
    EXPECT_EQ(board.channelKind, SAvrBoard::ChannelKelvoUsb);
    EXPECT_EQ(board.sendData("x"), 0) << "no data connection yet";

    ASSERT_EQ(board.connectData((port + ",9600,n,8,1").c_str(), 0), 1) << text(board.serialPort.errorText);
    EXPECT_EQ(stack(), "prog," + port + ",19200;data," + port + ",9600,N,8,1");
    EXPECT_EQ(board.isConnectedData(), 1);
    EXPECT_EQ(board.serialPort.settings.baudRate, 9600);
    EXPECT_EQ(board.sendData("hallo"), 1);
    EXPECT_EQ(board.sendData('!'), 1);
    SString answer;
    EXPECT_EQ(board.serialPort.read(answer, 5000, 6), 1);
    EXPECT_EQ(text(answer), "hallo!");

    EXPECT_EQ(board.disconnectData(), 1) << text(board.errorText);
    EXPECT_EQ(stack(), "prog," + port + ",19200");
    EXPECT_EQ(board.serialPort.settings.baudRate, 19200);
    EXPECT_EQ(board.serialPort.isOpen(), 1);
    EXPECT_EQ(board.disconnectData(), 0);
    EXPECT_NE(boxes.take().find("ohne zugehöriges connectData"), std::string::npos);
    EXPECT_EQ(stack(), "prog," + port + ",19200");
}

// A data connection without a programmer sends; one on a port of its own gives the channel
// back to the programmer's port when it ends, and the programmer is not reached meanwhile.
TEST_F(SAvrBoardTest, DataConnectionsOnTheirOwnPort)
{
    rig::SimBoard::Config echoConfig;
    echoConfig.images = {rig::SimBoard::firmware("echo_atmega328p_9600.hex")};
    rig::SimBoard echo(echoConfig);
    ASSERT_TRUE(echo.start()) << echo.error();
    const std::string data = echo.port() + ",9600";

    ASSERT_EQ(board.connectData(data.c_str(), 1), 1) << text(board.serialPort.errorText);
    EXPECT_EQ(board.isConnectedData(), 1);
    EXPECT_EQ(board.sendData("ohne"), 1);
    SString answer;
    EXPECT_EQ(board.serialPort.read(answer, 5000, 4), 1);
    EXPECT_EQ(text(answer), "ohne");
    EXPECT_EQ(board.disconnectData(), 1);
    EXPECT_EQ(board.serialPort.isOpen(), 0);

    rig::SimBoard programmer(peer({}));
    ASSERT_TRUE(programmer.start()) << programmer.error();
    ASSERT_EQ(board.initProg(programmer.port().c_str(), "ATmega8", "avr910", ""), 1);
    ASSERT_EQ(board.connectProg(), 1) << text(board.errorText);
    ASSERT_EQ(board.connectData(data.c_str(), 0), 1);
    SMem lock;
    EXPECT_EQ(board.readMem("lock", lock), 0);
    EXPECT_NE(text(board.errorText).find("Der Anschluss gehört gerade der Datenverbindung auf " + echo.port()),
              std::string::npos)
        << text(board.errorText);
    EXPECT_EQ(board.disconnectData(), 1) << text(board.errorText);
    EXPECT_EQ(board.serialPort.isOpen(), 1);
    EXPECT_EQ(text(board.serialPort.settings.port), programmer.port());
    EXPECT_EQ(board.readMem("lock", lock), 1) << text(board.errorText);
    EXPECT_EQ(lock.getAt(0), 0xFF);

    // A programmer's port that is gone when the data connection ends: the board is not
    // connected any more, and says why.
    ASSERT_EQ(board.connectData(data.c_str(), 0), 1);
    programmer.stop();
    EXPECT_EQ(board.disconnectData(), 0);
    EXPECT_EQ(board.connectStack.getCount(), 0);
    EXPECT_NE(text(board.errorText).find("konnte nicht wieder geöffnet werden"), std::string::npos);
}

// Port names are compared whole: a data connection on ttyS1 leaves a connection on ttyS10 alone.
TEST_F(SAvrBoardTest, PortNamesAreComparedWhole)
{
    board.connectStack.add("prog,/dev/ttyS10,19200");
    board.connectStack.add("prog,unknown");
    EXPECT_EQ(board.isPortConnected("/dev/ttyS1"), 0);
    EXPECT_EQ(board.isPortConnected("/dev/ttyS10"), 1);
    EXPECT_EQ(board.isPortConnected("/dev/ttyS10,19200"), 0);
    EXPECT_EQ(board.isPortConnected("unknown"), 0);
}
