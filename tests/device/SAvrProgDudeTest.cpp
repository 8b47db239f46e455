// The avrdude runner against a stand-in avrdude that notes its argument vector: the arguments,
// the checks that keep avrdude from starting, temporary files, failures and the time-out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KIV_CONSOLE/SConsolenAgent.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "device/SAvrBoardData.h"
#include "device/SAvrProgDude.h"
#include "device/SComPort.h"
#include "device/SHexFile.h"
#include "platform/UiThread.h"
#include "support/McuDatabaseFolder.h"
#include "support/TempFolder.h"

namespace {

// Notes its arguments one per line and how many times its parent holds the port open, copies
// the files it is to write, answers read jobs, and ends as the files "exitcode" and "hang"
// beside it say.
const char* const standIn = R"(#!/bin/sh
here=$(dirname "$0")
[ -e "$here/hang" ] && exec sleep 60
[ -e "$here/silent" ] && { echo "avrdude: writing 1000 bytes flash ..."; exec sleep 60; }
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
    writeBytes(image, ":0100000011EE\r\n:00000001FF\r\n");
    SMapStringToMem jobs;
    jobs.setAt("write-flash-file", SMem(SString(image.c_str())));
    jobs.setAt("write-lfuse", SMem(SString("\xE2")));
    jobs.setAt("read-signature", SMem());
    jobs.setAt("read-flash", SMem());
    SAvrProgDude dude(&record);
    ASSERT_EQ(dude.execute(jobs), 1) << errors(dude);

    std::vector<std::string> args = arguments();
    ASSERT_EQ(args.size(), 16u);
    // The port's rate, not avrdude's default for the programmer.
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 10),
              (std::vector<std::string>{"-p", "ATmega328P", "-c", "arduino", "-P", pty.path, "-b", "115200", "-U",
                                        "flash:w:" + image + ":i"}));
    EXPECT_EQ(args[10], "-U");
    EXPECT_EQ(args[11].rfind("lfuse:w:", 0), 0u);
    EXPECT_EQ(args[11].substr(args[11].size() - 2), ":r");
    EXPECT_EQ(args[13].rfind("signature:r:", 0), 0u);
    EXPECT_EQ(args[15].rfind("flash:r:", 0), 0u);
    EXPECT_EQ(readBytes(folder / "written-lfuse"), "\xE2");

    SMem& signature = jobs.get("read-signature");
    ASSERT_EQ(signature.getSize(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(signature.getBuffer()), 3), "\x1E\x95\x0F");
    SMem& flash = jobs.get("read-flash");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(flash.getBuffer()), size_t(flash.getSize())), ":00000001FF\r\n");
    // Every temporary file is gone; the caller's file stays.
    for (int i : {11, 13, 15}) {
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

// Images are read as avrdude reads them before avrdude may erase the chip for them.
TEST_F(SAvrProgDudeTest, ImagesAreCheckedBeforeAvrdudeStarts)
{
    const std::string tooLarge = SHexFile::format(SMem(32769)).getBuffer();
    const struct {
        const char* name;
        const char* key;
        std::string content;  // a file's for "-file" keys, else the job's value
        const char* text;
    } cases[] = {
        {"bad checksum", "write-flash-file", ":0100000011EF\r\n:00000001FF\r\n",
         "ist keine gültige Intel-HEX-Datei: Zeile 1: Prüfsumme falsch (EF statt EE).\r\n"},
        {"not HEX", "write-flash-file", "\x0C\x94\x34\x00", "Zeile 1: Die Zeile beginnt nicht mit ':'."},
        {"empty file", "write-flash-file", "", "Zeile 1: Der Endedatensatz fehlt: Die Datei ist unvollständig."},
        {"download cut short", "write-eeprom", ":0100000011EE\r\n",
         "Fehler: Die Daten des Jobs 'write-eeprom' sind kein gültiges Intel-HEX: Zeile 2: Der Endedatensatz fehlt"},
        {"larger than the flash", "write-flash-file", tooLarge,
         "Fehler: Das Abbild ist 32769 Bytes groß, der Flash des Prozessors fasst nur 32768 Bytes.\r\n"},
        {"larger than the EEPROM", "write-eeprom", SHexFile::format(SMem(1025)).getBuffer(),
         "Fehler: Das Abbild ist 1025 Bytes groß, der EEPROM des Prozessors fasst nur 1024 Bytes.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string value = c.content;
        if (std::string(c.key).find("-file") != std::string::npos) {
            value = folder / "bild.hex";
            writeBytes(value, c.content);
        }
        SMapStringToMem jobs;
        jobs.setAt("read-lfuse", SMem());
        jobs.setAt(c.key, SMem(SString::fromBytes(value.data(), int(value.size()))));
        SAvrProgDude dude(&record);
        EXPECT_EQ(dude.execute(jobs), 0);
        EXPECT_NE(errors(dude).find(c.text), std::string::npos) << errors(dude);
        EXPECT_FALSE(started());
    }

    // An image without data has nothing to burn: avrdude runs without it, so no erase.
    writeBytes(folder / "leer.hex", ":00000001FF\r\n");
    SConsolenAgent output;
    record.outputAgent = &output;
    SMapStringToMem jobs;
    jobs.setAt("write-flash-file", SMem(SString((folder / "leer.hex").c_str())));
    jobs.setAt("read-signature", SMem());
    SAvrProgDude dude(&record);
    ASSERT_EQ(dude.execute(jobs), 1) << errors(dude);
    std::vector<std::string> args = arguments();
    ASSERT_EQ(args.size(), 10u);
    EXPECT_EQ(args[9].rfind("signature:r:", 0), 0u);
    EXPECT_EQ(jobs.get("read-signature").getSize(), 3);
    std::vector<std::string> lines;
    for (SString line; output.getLine(line);)
        lines.emplace_back(line.getBuffer());
    EXPECT_EQ(lines.front(), "Das Abbild für den Flash enthält keine Daten: Es wird nichts gebrannt.");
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
        // avrdude that stops reporting (its port gone) is ended long before the run's limit.
        writeBytes(folder / "silent", "");
        SAvrProgDude dude(&record);
        dude.silenceMs = 1000;
        EXPECT_EQ(dude.execute(jobs), 0);
        EXPECT_NE(errors(dude).find("Fehler: Zeitüberschreitung: avrdude hat 1 s lang nichts gemeldet und wurde "
                                    "beendet.\r\n"),
                  std::string::npos)
            << errors(dude);
        std::filesystem::remove(folder / "silent");
    }
    {
        // An empty map runs avrdude with the connection options alone.
        SMapStringToMem none;
        SAvrProgDude dude(&record);
        EXPECT_EQ(dude.execute(none), 1);
        EXPECT_EQ(arguments(),
                  (std::vector<std::string>{"-p", "ATmega328P", "-c", "arduino", "-P", pty.path, "-b", "115200"}));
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
    EXPECT_EQ(arguments(),
              (std::vector<std::string>{"-p", "ATmega2560", "-c", "wiring", "-P", pty.path, "-D", "-b", "115200"}));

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
