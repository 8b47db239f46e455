// The checks of what reaches avrdude: port forms, single bytes and file names, each refusal a German line; the run's time limit and silence watch.
#include "device/DudeCommand.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "KIV_CONSOLE/SConsolenAgent.h"
#include "platform/UiThread.h"
#include "support/McuDatabaseFolder.h"
#include "support/TempFolder.h"

namespace {

class DudeCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::initUiThread();
        useMcuDatabase(generatedMcuDatabase());
    }
};

TEST_F(DudeCommandTest, PortsAreSerialDevicesOrAvrdudesUsbForms)
{
    int pty = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(pty, 0);
    grantpt(pty);
    unlockpt(pty);
    const std::string ptyPath = ptsname(pty);
    const struct {
        std::string port;
        const char* passed;  // null: refused
    } cases[] = {
        {ptyPath, ptyPath.c_str()}, {"usb", "usb"},
        {"usb:12:34", "usb:12:34"}, {"USB:000A1B", "USB:000A1B"},
        {"usb:??:??", "usb:??:??"}, {"usb:12\n", nullptr},
        {"usb:?x", nullptr},        {"/dev/null", nullptr},
        {"ttyKEINER", nullptr},     {"-C/tmp/x.conf", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        DudeCommand command;
        SString passed = command.checkPort(c.port.c_str());
        EXPECT_EQ(std::string(passed.getBuffer()), c.passed ? c.passed : "");
        EXPECT_EQ(command.errorText.isEmpty(), c.passed != nullptr) << command.errorText.getBuffer();
    }
    close(pty);
}

TEST_F(DudeCommandTest, BytesAndFilesBecomeOneCheckedOptionEach)
{
    const struct {
        const char* memory;
        const char* value;
        bool file;
        const char* option;  // null: refused
    } cases[] = {
        {"lfuse", "0xE2", false, "lfuse:w:0xE2:m"},
        {"lock", "0x3f", false, "lock:w:0x3f:m"},
        {"hfuse", "E2", false, nullptr},
        {"hfuse", "0xE2\n", false, nullptr},
        {"hfuse", "0xE2:-U", false, nullptr},
        {"boot", "0x00", false, nullptr},
        {"flash", "/tmp/a b.hex", true, "flash:w:/tmp/a b.hex:i"},
        {"flash", "/tmp/x:y.hex", true, nullptr},
        {"flash:w:/etc/passwd", "/tmp/a.hex", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.memory) + " " + c.value);
        DudeCommand command;
        int ok = c.file ? command.addFile(c.memory, 'w', c.value, "i") : command.addByte(c.memory, c.value);
        EXPECT_EQ(ok, c.option ? 1 : 0);
        if (c.option) {
            ASSERT_EQ(command.arguments.getCount(), 2);
            EXPECT_EQ(std::string(command.arguments.getAt(1).getBuffer()), c.option);
        } else {
            EXPECT_EQ(command.arguments.getCount(), 0);
            EXPECT_NE(std::string(command.errorText.getBuffer()).find("Fehler: "), std::string::npos);
        }
    }
}

TEST_F(DudeCommandTest, TheHeadReportsEveryRefusedValueAndBootloadersKeepTheirChip)
{
    DudeCommand refused;
    EXPECT_EQ(refused.setHead("ATmega9999", "-x", "ttyKEINER"), 0);
    const std::string errors = refused.errorText.getBuffer();
    EXPECT_NE(errors.find("Den Prozessor 'ATmega9999' kennt die MCU-Datenbank nicht."), std::string::npos);
    EXPECT_NE(errors.find("Ungültiger Wert für den Programmer: '-x'"), std::string::npos);
    EXPECT_NE(errors.find("Der Anschluss 'ttyKEINER' ist keine serielle Schnittstelle."), std::string::npos);
    EXPECT_EQ(refused.arguments.getCount(), 0);

    DudeCommand wiring;
    ASSERT_EQ(wiring.setHead("ATmega2560", "wiring", "usb"), 1) << wiring.errorText.getBuffer();
    EXPECT_EQ(std::string(wiring.getCommandLine().getBuffer()),
              "\"-p\" \"ATmega2560\" \"-c\" \"wiring\" \"-P\" \"usb\" \"-D\"");
}

TEST_F(DudeCommandTest, TheLimitFollowsTheBytesAndTheLinesRate)
{
    const struct {
        long long bytes;
        int baud;
        int limitMs;
    } cases[] = {
        // A fuse byte, or connecting alone: two minutes.
        {0, 0, 120000},
        {1, 115200, 120000},
        // 32 KiB written and verified at 9600 Bd take about 90 s.
        {32768, 9600, 461333},
        // A rate the caller does not know is taken as 19200.
        {32768, 0, 290666},
        // A full ATmega2560 through its bootloader at 115200 Bd: about a minute.
        {262144, 115200, 347555},
        {1LL << 40, 1, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " Bytes, " + std::to_string(c.baud) + " Bd");
        EXPECT_EQ(DudeCommand::timeLimitMs(c.bytes, c.baud), c.limitMs);
    }
}

TEST_F(DudeCommandTest, AQuietRunIsWatchedByItsLimitAlone)
{
    // Says nothing for a while, as avrdude told -q does while it writes, then ends well.
    TempFolder folder;
    writeBytes(folder / "avrdude", "#!/bin/sh\nsleep 1\nexit 0\n");
    chmod((folder / "avrdude").c_str(), 0755);
    for (bool quiet : {true, false}) {
        SCOPED_TRACE(quiet ? "-q" : "progress");
        DudeCommand command;
        command.silenceMs = 300;
        if (quiet)
            command.add("-q");
        SConsolenAgent runner;
        const int ran = command.run(runner, (folder / "avrdude").c_str(), "", 20000);
        EXPECT_EQ(ran, quiet ? 1 : 0) << command.errorText.getBuffer();
        EXPECT_EQ(command.timedOut, quiet ? 0 : 1);
        EXPECT_EQ(std::string(command.errorText.getBuffer()),
                  quiet ? ""
                        : "Fehler: Zeitüberschreitung: avrdude hat 0 s lang nichts gemeldet und wurde beendet.\r\n");
    }
}

}  // namespace
