// Path texts, directories, copies, the private temporary folder and programs started for real.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SStringList.h"
#include "platform/MainContext.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "support/BoxRecorder.h"
#include "support/EnvGuard.h"
#include "support/TempFolder.h"

namespace {

std::string currentDirectory()
{
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

TEST(SFileSystem, PathTexts)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        const char* title;
        const char* extension;
    };
    const Case cases[] = {
        {"/x/Name.TXT", "/x", "Name.TXT", "Name", "txt"},
        {"/x/a.b.c", "/x", "a.b.c", "a.b", "c"},
        {"/a/b/", "/a/b", "", "", ""},
        {"/b.txt", "/", "b.txt", "b", "txt"},
        {"datei", "", "datei", "datei", ""},
        {"/x/Bild. PNG ", "/x", "Bild. PNG ", "Bild", "png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(SFileSystem::getDirectory(c.path), c.directory);
        EXPECT_STREQ(SFileSystem::getFileName(c.path), c.name);
        EXPECT_STREQ(SFileSystem::getFileTitle(c.path), c.title);
        EXPECT_STREQ(SFileSystem::getExtension(c.path), c.extension);
    }
    for (const char* inside : {"daten.eep", "sub/daten.eep", "a..b/c", "./x"})
        EXPECT_TRUE(SFileSystem::staysInside(inside)) << inside;
    for (const char* outside : {"/etc/passwd", "..", "../x", "sub/../../x", "a/.."})
        EXPECT_FALSE(SFileSystem::staysInside(outside)) << outside;
}

TEST(SFileSystem, FullPathResolvesDotsByText)
{
    std::string here = currentDirectory();
    EXPECT_EQ(std::string(SFileSystem::getCurrentDirectory()), here);
    struct Case {
        const char* path;
        std::string full;
    };
    const Case cases[] = {
        {"/a/./b/../c", "/a/c"},   {"/a//b/", "/a/b/"}, {"/..", "/"},
        {"unter/x.txt", here + "/unter/x.txt"}, {"./", here + "/"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(SFileSystem::getFullPath(c.path)), c.full) << c.path;
}

TEST(SFileSystem, CreateDirectoryMakesChainsAndAcceptsExistingOnes)
{
    TempFolder folder;
    BoxRecorder boxes;
    std::string deep = folder / "neu/tief/ordner";
    EXPECT_EQ(SFileSystem::createDirectory(deep.c_str(), 0), 1);
    EXPECT_TRUE(pathExists(deep));
    EXPECT_EQ(SFileSystem::createDirectory(deep.c_str(), 0), 1);
    EXPECT_EQ(SFileSystem::createDirectory((folder / "neu/").c_str(), 0), 1);
    EXPECT_TRUE(boxes.boxes.empty());

    writeBytes(folder / "datei", "");
    std::string blocked = folder / "datei/unter";
    EXPECT_EQ(SFileSystem::createDirectory(blocked.c_str(), 1), 0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(SFileSystem::createDirectory((folder / "datei").c_str(), 0), 0);
    EXPECT_EQ(SFileSystem::createDirectory(blocked.c_str(), 0), 0);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].caption, "Fehler");
    EXPECT_EQ(boxes.boxes[1].type, MB_ICONERROR);
    EXPECT_EQ(boxes.boxes[1].text,
              "Fehler beim Anlegen des Verzeichnisses:\r\n" + blocked + "\r\n" + strerror(ENOTDIR));
}

TEST(SFileSystem, DeleteAndCopyFiles)
{
    TempFolder folder;
    BoxRecorder boxes;
    std::string source = folder / "quelle.hex";
    std::string target = folder / "ziel.hex";
    writeBytes(source, std::string(100000, 'q'));
    ASSERT_EQ(chmod(source.c_str(), 0750), 0);
    writeBytes(target, "alt");

    EXPECT_EQ(SFileSystem::copyFile(source.c_str(), target.c_str(), 0, 1), 0);
    EXPECT_EQ(readBytes(target), "alt");
    EXPECT_EQ(SFileSystem::copyFile(source.c_str(), target.c_str(), 1, 1), 1);
    EXPECT_EQ(readBytes(target), readBytes(source));
    std::string fresh = folder / "neu.hex";
    EXPECT_EQ(SFileSystem::copyFile(source.c_str(), fresh.c_str(), 0, 1), 1);
    struct stat info;
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0750u);
    EXPECT_EQ(SFileSystem::copyFile(source.c_str(), source.c_str(), 1, 1), 0);
    EXPECT_EQ(readBytes(source).size(), 100000u);
    EXPECT_TRUE(boxes.boxes.empty());

    EXPECT_EQ(SFileSystem::copyFile(source.c_str(), target.c_str(), 0, 0), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Fehler !");
    EXPECT_EQ(boxes.boxes[0].text, "Fehler beim Kopieren der Datei:\r\n" + source + "\r\nnach\r\n" + target +
                                       "\r\n Fehlernummer: " + std::to_string(EEXIST) + "\r\n" + strerror(EEXIST));

    boxes.boxes.clear();
    EXPECT_EQ(SFileSystem::deleteFile(target.c_str(), 1), 1);
    EXPECT_FALSE(pathExists(target));
    EXPECT_EQ(SFileSystem::deleteFile(target.c_str(), 1), 0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(SFileSystem::deleteFile(target.c_str(), 0), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Fehler beim Löschen der Datei:\r\n" + target + "\r\n Fehlernummer: " +
                                       std::to_string(ENOENT) + "\r\n" + strerror(ENOENT));
}

TEST(SFileSystem, TemporaryNamesComeFromThePrivateFolder)
{
    std::string temp = SFileSystem::getTempPath().getBuffer();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '/');
    EXPECT_EQ(std::string(SFileSystem::getTempPath()), temp);
    struct stat info;
    ASSERT_EQ(stat(temp.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    std::string first = SFileSystem::getTempFileName("dude", 0).getBuffer();
    std::string second = SFileSystem::getTempFileName("dude", 0).getBuffer();
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(temp + "dude", 0), 0u);
    EXPECT_STREQ(SFileSystem::getExtension(first.c_str()), "tmp");
    EXPECT_TRUE(pathExists(first));
    EXPECT_EQ(readBytes(first), "");

    std::string numbered = SFileSystem::getTempFileName("kiv", 0x1A2B).getBuffer();
    EXPECT_EQ(numbered, temp + "kiv1A2B.tmp");
    EXPECT_FALSE(pathExists(numbered));
}

// Run as a child by the next test: reports its temporary folder and leaves a file in it.
TEST(SFileSystemChild, DISABLED_ReportsTemporaryFolder)
{
    const char* report = getenv("PENDRIX_TEMP_REPORT");
    ASSERT_NE(report, nullptr);
    std::string temp = SFileSystem::getTempPath().getBuffer();
    writeBytes(temp + "rest.bin", "x");
    writeBytes(report, temp);
}

TEST(SFileSystem, TemporaryFolderIsRemovedAtExit)
{
    TempFolder folder;
    std::string report = folder / "bericht.txt";
    setenv("PENDRIX_TEMP_REPORT", report.c_str(), 1);
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    SString error;
    int code = -1;
    int ok = SFileSystem::run(self, "--gtest_filter=SFileSystemChild.* --gtest_also_run_disabled_tests",
                              folder.path.c_str(), 0, &error, 60, &code);
    unsetenv("PENDRIX_TEMP_REPORT");
    ASSERT_EQ(ok, 1) << error.getBuffer();
    EXPECT_EQ(code, 0);
    std::string childTemp = readBytes(report);
    ASSERT_FALSE(childTemp.empty());
    EXPECT_NE(childTemp, std::string(SFileSystem::getTempPath()));
    EXPECT_FALSE(pathExists(childTemp));
}

TEST(SFileSystem, WaitingRunGivesExitCodeAndPassesArgumentsWithoutShell)
{
    TempFolder folder;
    SString error;
    int code = -1;
    for (int timeout : {10, INT_MAX}) {
        error = "alt";
        EXPECT_EQ(SFileSystem::run("/bin/sh", "-c \"exit 3\"", "", 0, &error, timeout, &code), 1) << timeout;
        EXPECT_EQ(code, 3);
        EXPECT_STREQ(error, "");
    }

    // The argument would be three commands to a shell; here it is one file name.
    EXPECT_EQ(SFileSystem::run("touch", "\"a b;touch c\"", folder.path.c_str(), 0, &error, 10, &code), 1);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(pathExists(folder / "a b;touch c"));
    EXPECT_FALSE(pathExists(folder / "c"));
}

TEST(SFileSystem, WaitingRunTimesOutLeavingTheProgramRunningWhileTheLoopIsServed)
{
    // A time-out below one second ends the wait at once.
    for (int timeout : {1, -1}) {
        SCOPED_TRACE(timeout);
        TempFolder folder;
        ASSERT_EQ(mkfifo((folder / "pid").c_str(), 0600), 0);
        int reader = open((folder / "pid").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        static bool timerRan;
        timerRan = false;
        UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, uintptr_t, DWORD) { timerRan = true; });
        SString error;
        std::string parameters = "-c \"echo $$ > pid; exec sleep 30\"";
        int ok = SFileSystem::run("/bin/sh", parameters.c_str(), folder.path.c_str(), 0, &error, timeout);
        EXPECT_EQ(ok, 0);
        EXPECT_TRUE(timerRan || timeout < 1);
        KillTimer(nullptr, timer);
        EXPECT_EQ(std::string(error), "TimeOut-Fehler bei der Ausführung von \r\n/bin/sh " + parameters);
        pollfd ready{reader, POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, 10000), 1);
        char buffer[32] = {};
        ASSERT_GT(read(reader, buffer, sizeof buffer - 1), 0);
        close(reader);
        pid_t pid = std::atoi(buffer);
        EXPECT_EQ(kill(pid, 0), 0);
        // Once it ends it is reaped without us: no zombie stays behind.
        kill(pid, SIGKILL);
        for (int waited = 0; kill(pid, 0) == 0 && waited < 500; ++waited)
            platform::waitForEvents(20);
        EXPECT_EQ(kill(pid, 0), -1) << "the ended program is still a zombie";
    }
}

TEST(SFileSystem, FailedStartsReportTheReason)
{
    TempFolder folder;
    BoxRecorder boxes;
    std::string missing = folder / "fehlt";
    SString error;
    EXPECT_EQ(SFileSystem::run(missing.c_str(), "-x", "", 0, &error, 5), 0);
    EXPECT_STREQ(error, strerror(ENOENT));
    EXPECT_TRUE(boxes.boxes.empty());

    EXPECT_EQ(SFileSystem::run(missing.c_str(), "-x", "", 0, nullptr, 5), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Fehler !");
    EXPECT_EQ(boxes.boxes[0].text, "Fehler bei SFileSystem:run(..)\r\n" + std::string(strerror(ENOENT)) + "\r\n" +
                                       missing + " -x");

    // The shell form keeps a text the caller already holds.
    error = "vorher";
    EXPECT_EQ(SFileSystem::run((folder / "fehlt.pdf").c_str(), "", "", 5, &error), 0);
    EXPECT_STREQ(error, "vorher");
    error = "";
    EXPECT_EQ(SFileSystem::run((folder / "fehlt.pdf").c_str(), "", "", 5, &error), 0);
    EXPECT_STREQ(error, strerror(ENOENT));
}

TEST(SFileSystem, ShellFormStartsProgramsWithoutWaitingAndReportsUnknownAddresses)
{
    TempFolder folder;
    std::string fifo = folder / "fertig";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    SString error;
    EXPECT_EQ(SFileSystem::run("/bin/sh", "-c \"echo gestartet > fertig\"", folder.path.c_str(), 5, &error), 1);
    pollfd ready{reader, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 10000), 1);
    char buffer[32] = {};
    EXPECT_EQ(read(reader, buffer, sizeof buffer - 1), 10);
    EXPECT_STREQ(buffer, "gestartet\n");
    close(reader);

    EXPECT_EQ(SFileSystem::run("unbekannt-pendrix:adresse", "", "", 5, &error), 0);
    EXPECT_STRNE(error, "");
}

// An executable shell script at path.
void writeScript(const std::string& path, const std::string& commands)
{
    writeBytes(path, "#!/bin/sh\n" + commands);
    chmod(path.c_str(), 0755);
}

// What a program started by start writes into the FIFO report; "" when nothing came in time.
template <typename Start>
std::string reportOf(const std::string& fifo, Start start)
{
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader < 0)
        return "";
    // Holding a writer open keeps the pipe from reporting an end before the program writes.
    int keeper = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    start();
    pollfd ready{reader, POLLIN, 0};
    char buffer[512] = {};
    if (poll(&ready, 1, 20000) == 1 && read(reader, buffer, sizeof buffer - 1) < 0)
        buffer[0] = '\0';
    close(keeper);
    close(reader);
    return buffer;
}

// Run as a child by the next test, with the desktop's settings in its folder: opens the document.
TEST(SFileSystemShellChild, DISABLED_OpensTheDocument)
{
    const char* document = getenv("PENDRIX_DOCUMENT");
    ASSERT_NE(document, nullptr);
    SString error;
    EXPECT_EQ(SFileSystem::run(document, "", "", 5, &error), 1) << error.getBuffer();
}

TEST(SFileSystem, ProgramStartsTakeBareNamesFromPathOnlyAndNeverRunADocument)
{
    TempFolder folder;
    std::string report = folder / "bericht";
    ASSERT_EQ(mkfifo(report.c_str(), 0600), 0);
    ASSERT_EQ(mkdir((folder / "bin").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder / "arbeit").c_str(), 0700), 0);
    writeScript(folder / "bin/pendrix-probe", "echo PATH > \"$1\"\n");
    writeScript(folder / "arbeit/pendrix-probe", "echo ORDNER > \"$1\"\n");
    const char* path = getenv("PATH");
    // An empty entry would stand for the current folder.
    EnvGuard searchPath("PATH", (":" + folder / "bin" + ":" + (path ? path : "/usr/bin:/bin")).c_str());

    // The program of that name in the current or the given folder is not the one started.
    for (const char* directory : {"", "arbeit"}) {
        SCOPED_TRACE(directory);
        SString error;
        std::string given = *directory ? folder / directory : "";
        folder.runInside([&] {
            ASSERT_EQ(chdir("arbeit"), 0);
            EXPECT_EQ(reportOf(report, [&] {
                          EXPECT_EQ(SFileSystem::run("pendrix-probe", report.c_str(), given.c_str(), 5, &error), 1)
                              << error.getBuffer();
                      }),
                      "PATH\n");
        });
    }
    // So is the waiting start's.
    folder.runInside([&] {
        ASSERT_EQ(chdir("arbeit"), 0);
        SString error;
        EXPECT_EQ(reportOf(report, [&] {
                      EXPECT_EQ(SFileSystem::run("pendrix-probe", report.c_str(), "", 0, &error, 10), 1)
                          << error.getBuffer();
                  }),
                  "PATH\n");
    });

    // A document with the executable bit goes to the program registered for its type.
    std::string document = folder / "notiz.txt";
    writeBytes(document, "echo AUSGEFUEHRT > \"" + report + "\"\n");
    chmod(document.c_str(), 0755);
    writeScript(folder / "bin/oeffner", "echo \"GEOEFFNET $1\" > \"" + report + "\"\n");
    ASSERT_EQ(mkdir((folder / "data").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder / "data/applications").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder / "config").c_str(), 0700), 0);
    writeBytes(folder / "data/applications/pendrix-probe.desktop",
               "[Desktop Entry]\nType=Application\nName=Probe\nExec=" + folder / "bin/oeffner" +
                   " %f\nMimeType=text/plain;\n");
    writeBytes(folder / "config/mimeapps.list", "[Default Applications]\ntext/plain=pendrix-probe.desktop\n");
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    EnvGuard documentName("PENDRIX_DOCUMENT", document.c_str());
    EnvGuard dataHome("XDG_DATA_HOME", (folder / "data").c_str());
    EnvGuard dataDirs("XDG_DATA_DIRS", (folder / "data").c_str());
    EnvGuard configHome("XDG_CONFIG_HOME", (folder / "config").c_str());
    EnvGuard configDirs("XDG_CONFIG_DIRS", (folder / "config").c_str());
    EXPECT_EQ(reportOf(report, [&] {
                  SString error;
                  int code = -1;
                  EXPECT_EQ(SFileSystem::run(self, "--gtest_filter=SFileSystemShellChild.DISABLED_OpensTheDocument "
                                                   "--gtest_also_run_disabled_tests",
                                             "", 0, &error, 60, &code),
                            1);
                  EXPECT_EQ(code, 0);
              }),
              "GEOEFFNET " + document + "\n");
}

TEST(SFileSystem, ToolLocatorPrefersTheToolChainFolderThenPathAndNeverTheCurrentFolder)
{
    TempFolder folder;
    for (const char* dir : {"kette", "pfad", "arbeit"})
        ASSERT_EQ(mkdir((folder / dir).c_str(), 0700), 0);
    writeScript(folder / "kette/avr-werkzeug", "");
    writeScript(folder / "pfad/avr-werkzeug", "");
    writeScript(folder / "pfad/nur-pfad", "");
    writeScript(folder / "arbeit/nur-hier", "");
    writeBytes(folder / "kette/kein-programm", "x");
    writeScript(folder / "pfad/kein-programm", "");
    EnvGuard searchPath("PATH", (":.:arbeit:" + folder / "pfad/").c_str());

    folder.runInside([&] {
        ASSERT_EQ(chdir("arbeit"), 0);
        struct Case {
            const char* name;
            std::string preferred;
            std::string found;
        } cases[] = {
            {"avr-werkzeug", folder / "kette", folder / "kette/avr-werkzeug"},
            {"avr-werkzeug", "", folder / "pfad/avr-werkzeug"},
            {"avr-werkzeug", folder / "fehlt", folder / "pfad/avr-werkzeug"},
            {"avr-werkzeug", "kette", folder / "pfad/avr-werkzeug"},
            {"nur-pfad", folder / "kette", folder / "pfad/nur-pfad"},
            // A file without the executable bit is no tool.
            {"kein-programm", folder / "kette", folder / "pfad/kein-programm"},
            {"nur-hier", "", ""},
            {"../pfad/nur-pfad", folder / "arbeit", ""},
            {"", folder / "kette", ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + c.preferred);
            EXPECT_EQ(std::string(SFileSystem::findTool(c.name, c.preferred.c_str()).getBuffer()), c.found);
        }
    });
}

TEST(SFileSystem, FileVersionIsEmptyAndExplainsOnlyAMissingFile)
{
    BoxRecorder boxes;
    SString error;
    EXPECT_STREQ(SFileSystem::getFileVersion("/bin/sh", &error), "");
    EXPECT_STREQ(SFileSystem::getFileVersion("", &error), "");
    EXPECT_STREQ(error, "");
    EXPECT_STREQ(SFileSystem::getFileVersion("/fehlt/silabser.sys", &error), "");
    EXPECT_EQ(std::string(error), std::string("[[MEMBBER]]: Fehler bei GetFileVersionInfoSize\r\n") + strerror(ENOENT));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(SFileSystem, ShortcutIsADesktopEntry)
{
    TempFolder folder;
    std::string link = folder / "Pendrix.desktop";
    ASSERT_EQ(SFileSystem::createShortcut(link.c_str(), "/opt/mein programm/pendrix", "Die IDE\nfür AVR",
                                          "/home/nutzer", "/opt/pendrix.png", 0),
              1);
    EXPECT_EQ(readBytes(link), "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=Pendrix\n"
                               "Comment=Die IDE\\nfür AVR\n"
                               "Exec=\"/opt/mein programm/pendrix\"\n"
                               "Path=/home/nutzer\n"
                               "Icon=/opt/pendrix.png\n");
    struct stat info;
    ASSERT_EQ(stat(link.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_EQ(SFileSystem::createShortcut((folder / "fehlt/x.desktop").c_str(), "/bin/true", "", "", "", 0), 0);
}

}  // namespace

namespace {

TEST(SFileSystemArguments, QuotesGroupAndVanishAsAProgramReadsThem)
{
    struct Case {
        const char* parameters;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"", {}},
        {"  -p m8  -c stk500 ", {"-p", "m8", "-c", "stk500"}},
        {"-U flash:w:\"/tmp/a b/main.hex\":i", {"-U", "flash:w:/tmp/a b/main.hex:i"}},
        {"\"\" x", {"", "x"}},
        {"say \"er sagte \"\"ja\"\"\"", {"say", "er sagte \"ja\""}},
        {"a\\\"b c\\\\\"d e\"", {"a\"b", "c\\d e"}},
        {"C:\\pfad\\datei", {"C:\\pfad\\datei"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SFileSystem::commandArguments(c.parameters), c.arguments) << c.parameters;
}

// Whatever an argument holds (file names from a user's settings among them), quoting and
// splitting give it back unchanged, and it never becomes two arguments.
TEST(SFileSystemArguments, QuotedArgumentsSplitBackUnchanged)
{
    const std::vector<std::string> arguments = {
        "", "-U", "a b", "x\\\\", "er sagte \"ja\"", "\\\"", "\" -O binary \"/etc/x", "C:\\pfad\\", "tab\there"};
    SStringList list;
    for (const std::string& argument : arguments)
        list.add(argument.c_str());
    EXPECT_EQ(SFileSystem::commandArguments(SFileSystem::quoteArguments(list)), arguments);
}

}  // namespace
