// The avrdude runner against a stand-in avrdude that notes its argument vector: the arguments,
// the checks that keep avrdude from starting, temporary files, failures and the time-out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_SYSTEM/TempFolder.h"
#include "TELBO_UTILS/McuDatabaseFolder.h"
#include "device/SAvrBoardData.h"
#include "device/SAvrProgDude.h"
#include "device/SComPort.h"
#include "platform/UiThread.h"

namespace {

// Notes its arguments one per line and how many times its parent holds the port open, copies
// the files it is to write, answers read jobs, and ends as the files "exitcode" and "hang"
// beside it say.
const char* const standIn = R"(#!/bin/sh
here=$(dirname "$0")
[ -e "$here/hang" ] && exec sleep 60
: > "$here/args"
for a in "$@"; do printf '%s\n' "$a" >> "$here/args"; done
prev=
for a in "$@"; do [ "$prev" = "-P" ] && port=$a; prev=$a; done
ls -l /proc/$PPID/fd 2>/dev/null | grep -c -- "-> $port\$" > "$here/held"
for a in "$@"; do
  case "$a" in
    signature:r:*) f=${a#signature:r:}; printf '\036\225\017' > "${f%:r}";;
    flash:r:*) f=${a#flash:r:}; printf ':00000001FF\r\n' > "${f%:i}";;
    *:w:*) f=${a#*:w:}; cp "${f%:?}" "$here/written-${a%%:*}";;
  esac
done
echo "avrdude: fertig"
exit $(cat "$here/exitcode" 2>/dev/null || echo 0)
)";

class Pty {
public:
    Pty() : fd(posix_openpt(O_RDWR | O_NOCTTY))
    {
        grantpt(fd);
        unlockpt(fd);
        path = ptsname(fd);
    }
    ~Pty() { close(fd); }
    int fd;
    std::string path;
};

class SAvrProgDudeTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::initUiThread();
        useMcuDatabase(generatedMcuDatabase());
        writeBytes(folder / "avrdude", standIn);
        chmod((folder / "avrdude").c_str(), 0755);
        record.avrdudeFolder = folder.path.c_str();
        record.programmerName = "arduino";
        record.mcuName = "ATmega328P";
        record.portSettings = (pty.path + ",115200").c_str();
    }

    std::vector<std::string> arguments() const
    {
        std::vector<std::string> lines;
        std::string all = readBytes(folder / "args");
        for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(all.substr(start, end - start));
        return lines;
    }
    bool started() const { return pathExists(folder / "args"); }
    std::string errors(SAvrProgDude& dude) const { return dude.errorText.getBuffer(); }

    TempFolder folder;
    Pty pty;
    SAvrBoardData record;
};

TEST_F(SAvrProgDudeTest, PassesOneArgumentVectorAndFetchesTheReadResults)
{
    // A caller's file whose name has blanks, quotes and backslashes.
    const std::string image = folder / "mein \"Bild\" \\ 1.hex";
    writeBytes(image, ":00000001FF\r\n");
    SMapStringToMem jobs;
    jobs.setAt("write-flash-file", SMem(SString(image.c_str())));
    jobs.setAt("write-lfuse", SMem(SString("\xE2")));
    jobs.setAt("read-signature", SMem());
    jobs.setAt("read-flash", SMem());
    SAvrProgDude dude(&record);
    ASSERT_EQ(dude.execute(jobs), 1) << errors(dude);

    std::vector<std::string> args = arguments();
    ASSERT_EQ(args.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 8),
              (std::vector<std::string>{"-p", "ATmega328P", "-c", "arduino", "-P", pty.path, "-U",
                                        "flash:w:" + image + ":i"}));
    EXPECT_EQ(args[8], "-U");
    EXPECT_EQ(args[9].rfind("lfuse:w:", 0), 0u);
    EXPECT_EQ(args[9].substr(args[9].size() - 2), ":r");
    EXPECT_EQ(args[11].rfind("signature:r:", 0), 0u);
    EXPECT_EQ(args[13].rfind("flash:r:", 0), 0u);
    EXPECT_EQ(readBytes(folder / "written-lfuse"), "\xE2");

    SMem& signature = jobs.get("read-signature");
    ASSERT_EQ(signature.getSize(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(signature.getBuffer()), 3), "\x1E\x95\x0F");
    SMem& flash = jobs.get("read-flash");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(flash.getBuffer()), size_t(flash.getSize())), ":00000001FF\r\n");
    // Every temporary file is gone; the caller's file stays.
    for (int i : {9, 11, 13}) {
        std::string option = args[size_t(i)];
        std::string path = option.substr(option.find(':', option.find(':') + 1) + 1);
        EXPECT_FALSE(pathExists(path.substr(0, path.size() - 2))) << option;
    }
    EXPECT_TRUE(pathExists(image));
    // The error text lists the prepared jobs, then a line for each fetched result.
    EXPECT_EQ(errors(dude), "write-flash-file\r\nwrite-lfuse\r\nread-signature\r\nread-flash\r\n\r\n\r\n");
}

TEST_F(SAvrProgDudeTest, RefusedValuesKeepAvrdudeFromStarting)
{
    const struct {
        const char* field;
        const char* value;
        const char* job;
        const char* text;
    } cases[] = {
        {"mcu", "ATmega9999", "read-lfuse", "Den Prozessor 'ATmega9999' kennt die MCU-Datenbank nicht."},
        {"mcu", "-C/tmp/evil.conf", "read-lfuse", "Ungültiger Wert für den Prozessor: '-C/tmp/evil.conf'"},
        {"mcu", "", "read-lfuse", "Ungültiger Wert für den Prozessor: ''"},
        {"programmer", "nosuchprog", "read-lfuse", "Den Programmer 'nosuchprog' kennt avrdude nicht."},
        {"programmer", "-c", "read-lfuse", "Ungültiger Wert für den Programmer: '-c'"},
        {"port", "/dev/null,19200", "read-lfuse", "Der Anschluss '/dev/null' ist keine serielle Schnittstelle."},
        {"port", "/tmp,19200", "read-lfuse", "Der Anschluss '/tmp' ist keine serielle Schnittstelle."},
        {"port", "ttyNOTHERE", "read-lfuse", "Der Anschluss 'ttyNOTHERE' ist keine serielle Schnittstelle."},
        {"port", "-x,9600", "read-lfuse", "Ungültiger Wert für den Anschluss: '-x'"},
        {"port", "", "read-lfuse", "Ungültiger Wert für den Anschluss: ''"},
        {"job", "", "read-flash:w:/etc/passwd", "Den Speicher 'flash:w:/etc/passwd' kennt der avrdude-Aufruf nicht"},
        {"job", "", "write--U", "Den Speicher '' kennt der avrdude-Aufruf nicht"},
        {"job", "", "erase-flash", "Fehler: ungültiger Aufruf: erase-flash\r\n"},
        {"job", "", "read-flash-file", "Fehler: Die Datei '/kein/Ort.hex' für den job 'read-flash-file'wurde nicht gefunden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value + " " + c.job);
        SAvrBoardData given = record;
        if (std::string(c.field) == "mcu")
            given.mcuName = c.value;
        if (std::string(c.field) == "programmer")
            given.programmerName = c.value;
        if (std::string(c.field) == "port")
            given.portSettings = c.value;
        SMapStringToMem jobs;
        jobs.setAt(c.job, SMem(SString("/kein/Ort.hex")));
        SAvrProgDude dude(&given);
        EXPECT_EQ(dude.execute(jobs), 0);
        EXPECT_NE(errors(dude).find(c.text), std::string::npos) << errors(dude);
        EXPECT_FALSE(started());
    }
}

TEST_F(SAvrProgDudeTest, AFailedSecondJobLeavesNoTemporaryFile)
{
    const std::string temp = SFileSystem::getTempPath().getBuffer();
    auto dudeFiles = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(temp))
            count += entry.path().filename().string().rfind("dude", 0) == 0;
        return count;
    };
    int before = dudeFiles();
    SMapStringToMem jobs;
    jobs.setAt("write-eeprom", SMem(SString(":00000001FF\r\n")));
    jobs.setAt("read-eeprom-file", SMem(SString((folder / "fehlt.hex").c_str())));
    SAvrProgDude dude(&record);
    EXPECT_EQ(dude.execute(jobs), 0);
    EXPECT_FALSE(started());
    EXPECT_EQ(dudeFiles(), before);
}

TEST_F(SAvrProgDudeTest, FailuresOfAvrdudeItselfAreFailures)
{
    SMapStringToMem jobs;
    jobs.setAt("read-lfuse", SMem());
    {
        // A non-zero exit code: nothing is fetched.
        writeBytes(folder / "exitcode", "1");
        SAvrProgDude dude(&record);
        EXPECT_EQ(dude.execute(jobs), 0);
        EXPECT_NE(errors(dude).find("Fehler: Abarbeitung der Befehlsliste fehlgeschlagen\r\n"), std::string::npos);
        std::filesystem::remove(folder / "exitcode");
    }
    {
        // No avrdude where the record says.
        SAvrBoardData missing = record;
        missing.avrdudeFolder = (folder / "leer").c_str();
        SAvrProgDude dude(&missing);
        EXPECT_EQ(dude.execute(jobs), 0);
        EXPECT_NE(errors(dude).find("avrdude konnte nicht ausgeführt werden"), std::string::npos) << errors(dude);
        EXPECT_NE(errors(dude).find("Abarbeitung der Befehlsliste fehlgeschlagen"), std::string::npos);
    }
    {
        // avrdude that hangs is ended at the time-out.
        writeBytes(folder / "hang", "");
        SAvrProgDude dude(&record);
        dude.timeoutMs = 300;
        EXPECT_EQ(dude.execute(jobs), 0);
        EXPECT_NE(errors(dude).find("avrdude hat nach 0 s nicht geendet und wurde beendet."), std::string::npos)
            << errors(dude);
        std::filesystem::remove(folder / "hang");
    }
    {
        // An empty map runs avrdude with the connection options alone.
        SMapStringToMem none;
        SAvrProgDude dude(&record);
        EXPECT_EQ(dude.execute(none), 1);
        EXPECT_EQ(arguments(), (std::vector<std::string>{"-p", "ATmega328P", "-c", "arduino", "-P", pty.path}));
    }
}

TEST_F(SAvrProgDudeTest, UsbPortsAndBootloadersGetTheirOptions)
{
    SMapStringToMem none;
    record.portSettings = "usb:12:34";
    record.programmerName = "avrisp2";
    SAvrProgDude dude(&record);
    ASSERT_EQ(dude.execute(none), 1) << errors(dude);
    EXPECT_EQ(arguments(), (std::vector<std::string>{"-p", "ATmega328P", "-c", "avrisp2", "-P", "usb:12:34", "-v"}));

    record.portSettings = (pty.path + ",115200").c_str();
    record.programmerName = "wiring";
    record.mcuName = "ATmega2560";
    ASSERT_EQ(dude.execute(none), 1) << errors(dude);
    EXPECT_EQ(arguments(), (std::vector<std::string>{"-p", "ATmega2560", "-c", "wiring", "-P", pty.path, "-D"}));

    SAvrProgDude withoutRecord(nullptr);
    EXPECT_EQ(withoutRecord.execute(none), 0);
    EXPECT_EQ(errors(withoutRecord), "Fehler: Vor dem ersten Aufruf von SAvrProgDude::execute(..) muss die "
                                     "Initialisierung durchgeführt werden.\r\n");
}

TEST_F(SAvrProgDudeTest, TheBoardsOwnPortIsFreeDuringTheRunAndOpenAgainAfterwards)
{
    SComPort channel;
    ASSERT_EQ(channel.open(pty.path.c_str(), nullptr), 1) << channel.errorText.getBuffer();
    SMapStringToMem jobs;
    jobs.setAt("read-lfuse", SMem());
    {
        // Without the record knowing the channel, avrdude would find the port taken.
        SAvrProgDude dude(&record);
        ASSERT_EQ(dude.execute(jobs), 1) << errors(dude);
        EXPECT_EQ(readBytes(folder / "held"), "1\n");
    }
    record.serialPort = &channel;
    for (const char* exitCode : {"0", "1"}) {
        SCOPED_TRACE(exitCode);
        writeBytes(folder / "exitcode", exitCode);
        SAvrProgDude dude(&record);
        EXPECT_EQ(dude.execute(jobs), exitCode == std::string("0") ? 1 : 0) << errors(dude);
        EXPECT_EQ(readBytes(folder / "held"), "0\n");
        EXPECT_EQ(channel.isOpen(), 1);
    }
}

}  // namespace
