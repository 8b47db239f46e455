// The file object on real files, and whole-file reading and replacing.
#include <gtest/gtest.h>

#include <dirent.h>
#include <grp.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SMem.h"
#include "platform/MessageBox.h"
#include "support/BoxRecorder.h"
#include "support/FileSizeLimit.h"
#include "support/RunTool.h"
#include "support/TempFolder.h"

namespace {

std::vector<std::string> folderEntries(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* listing = opendir(path.c_str())) {
        while (dirent* entry = readdir(listing))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, ".."))
                names.push_back(entry->d_name);
        closedir(listing);
    }
    return names;
}

std::string openFailure(const std::string& path, const char* what = "öffnen")
{
    return std::string("Fehler beim ") + what + " der Datei '" + path + "'\r\n" + strerror(ENOENT);
}

// Runs work under an unprivileged user when the tests run as root, so that file rights apply;
// the text work returns comes back through a pipe.
std::string asUnprivilegedUser(const std::function<std::string()>& work)
{
    if (geteuid() != 0)
        return work();
    int channel[2];
    if (pipe(channel) != 0)
        return "pipe failed";
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string result = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0
                                 ? work()
                                 : "no user change";
        ssize_t written = write(channel[1], result.data(), result.size());
        _exit(written == ssize_t(result.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string result;
    char chunk[256];
    for (ssize_t n; (n = read(channel[0], chunk, sizeof chunk)) > 0;)
        result.append(chunk, size_t(n));
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return result;
}

TEST(SFile, OpenFailuresKeepTextAndShowBoxUnlessQuiet)
{
    TempFolder folder;
    BoxRecorder boxes;
    SFile file;
    EXPECT_EQ(file.open("", "r", 1), 0);
    EXPECT_STREQ(file.getErrorText(), "Fehler beim öffnen der Datei, es wurde kein Dateiname übergeben.");
    EXPECT_TRUE(boxes.boxes.empty());

    std::string missing = folder / "fehlt.txt";
    EXPECT_EQ(file.open(missing.c_str(), "r", 0), 0);
    EXPECT_EQ(std::string(file.getErrorText()), openFailure(missing));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, openFailure(missing));
    EXPECT_EQ(boxes.boxes[0].caption, "Fehler SFile::open(..)");
    EXPECT_EQ(boxes.boxes[0].type, MB_ICONERROR);
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(pathExists(missing));
    EXPECT_EQ(file.open(folder.path.c_str(), "r", 1), 0);
    EXPECT_EQ(std::string(file.getErrorText()),
              "Fehler beim öffnen der Datei '" + folder.path + "'\r\n" + strerror(EISDIR));

    boxes.boxes.clear();
    char buffer[4];
    EXPECT_EQ(file.read(buffer, 4), 0);
    EXPECT_EQ(file.getSize(), 0);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].caption, "Fehler SFile::read(..)");
    EXPECT_EQ(boxes.boxes[0].text, "Fehler beim lesen der Datei.\r\nDie Datei wurde noch nicht geöffnet.");
    EXPECT_EQ(boxes.boxes[1].caption, "Fehler !");
    EXPECT_EQ(boxes.boxes[1].text,
              "Fehler, SFile::getSize()\r\nDiese Funktion kann nur auf auf eine geöffnete Datei angewendet werden.");
}

TEST(SFile, RelativeOpenKeepsFullPathAndNames)
{
    TempFolder folder;
    writeBytes(folder / "daten.bin", "x");
    SFile file;
    int opened = 0;
    folder.runInside([&] { opened = file.open("./daten.bin", "rt", 1); });
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(std::string(file.getFileName()), folder / "daten.bin");
    EXPECT_STREQ(file.getShortFileName(), "daten.bin");
    file.close();
    EXPECT_STREQ(file.getFileName(), "");
}

TEST(SFile, PositionsSizesAndPaddedReads)
{
    TempFolder folder;
    std::string path = folder / "zahlen.bin";
    writeBytes(path, std::string("0123\0""56789", 10));
    SFile file;
    ASSERT_EQ(file.open(path.c_str(), "r+", 1), 1);
    EXPECT_EQ(file.getSize(), 10);

    SString whole = file.readString(-1);
    ASSERT_EQ(whole.getLength(), 10);
    EXPECT_EQ(std::string(whole.getBuffer(), 10), std::string("0123\0""56789", 10));

    for (int offset : {5, -5}) {
        ASSERT_EQ(file.seek(offset, 2), 1);
        EXPECT_EQ(file.getPosition(), 5) << offset;
    }
    ASSERT_EQ(file.seek(6, 0), 1);
    EXPECT_STREQ(file.readString(10), "6789      ");
    EXPECT_EQ(file.seek(-1, 0), 0);
    EXPECT_STRNE(file.getErrorText(), "");

    ASSERT_EQ(file.setLength(4), 1);
    EXPECT_EQ(file.getSize(), 4);
    EXPECT_EQ(file.getPosition(), 4);
    ASSERT_EQ(file.write("ab", 2), 1);
    ASSERT_EQ(file.clear(), 1);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.getSize(), 0);
    EXPECT_EQ(file.getPosition(), 0);
    file.close();
    EXPECT_EQ(readBytes(path), "");
}

TEST(SFile, FileBeyondTheIntSizesIsNotReadInPart)
{
    TempFolder folder;
    std::string path = folder / "riesig.bin";
    writeBytes(path, "");
    ASSERT_EQ(truncate(path.c_str(), (4LL << 30) + 10), 0);
    SFile file;
    ASSERT_EQ(file.open(path.c_str(), "r", 1), 1);
    EXPECT_EQ(file.getSize(), 0);
    EXPECT_EQ(std::string(file.getErrorText()), strerror(EOVERFLOW));
    SMem block;
    SString error;
    EXPECT_EQ(SFile::readFile(path.c_str(), block, &error), 0);
    EXPECT_EQ(std::string(error), strerror(EOVERFLOW));
    EXPECT_STREQ(SFile::readFile(path.c_str(), &error), "");
}

TEST(SFile, WriteOnReadOnlyStreamFails)
{
    TempFolder folder;
    std::string path = folder / "nur-lesen.txt";
    writeBytes(path, "alt");
    SFile file;
    ASSERT_EQ(file.open(path.c_str(), "r", 1), 1);
    EXPECT_EQ(file.write("neu", 3), 0);
    EXPECT_EQ(std::string(file.getErrorText()), std::string("Fehler beim Schreiben: ") + strerror(EBADF));
}

TEST(SFile, WholeFileOperationsShowBoxesAsTheirFamilyDoes)
{
    TempFolder folder;
    std::string missing = folder / "fehlt/datei.txt";
    struct Case {
        const char* name;
        bool withError;
        bool box;
    };
    const Case cases[] = {{"readFile text", false, false}, {"readFile text", true, true},
                          {"readFile block", false, true}, {"readFile block", true, false},
                          {"writeFile text", false, false}, {"writeFile text", true, true},
                          {"writeFile block", false, true}, {"writeFile block", true, false}};
    for (const Case& c : cases) {
        BoxRecorder boxes;
        SString error;
        SString* errorOut = c.withError ? &error : nullptr;
        SMem block;
        std::string name = c.name;
        int ok = name == "readFile text"    ? !SFile::readFile(missing.c_str(), errorOut).isEmpty()
                 : name == "readFile block" ? SFile::readFile(missing.c_str(), block, errorOut)
                 : name == "writeFile text" ? SFile::writeFile(missing.c_str(), SString("x"), errorOut)
                                            : SFile::writeFile(missing.c_str(), SMem(SString("x")), errorOut);
        SCOPED_TRACE(std::string(c.name) + (c.withError ? " with error" : ""));
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(boxes.boxes.size(), c.box ? 1u : 0u);
        bool writes = name.starts_with("writeFile");
        EXPECT_EQ(std::string(error), c.withError ? openFailure(missing, writes ? "Anlegen" : "öffnen") : "");
    }
}

TEST(SFile, TextIsReadAsUtf8OrWindows1252WithItsLineEndings)
{
    TempFolder folder;
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"Gr\xC3\xBC\xC3\x9F" "e\r\nzwei\rdrei\n", "Grüße\r\nzwei\rdrei\n"},
        {"Gr\xFC\xDF" "e \x80 \x93zitiert\x94\r\n", "Grüße € “zitiert”\r\n"},
        // One stray byte leaves the UTF-8 around it as it is.
        {"Gr\xC3\xB6\xC3\x9F" "e 20\xB0" "C \xE2\x82\xAC", "Größe 20°C €"},
        {"\xEF\xBF\xBD ok", "\xEF\xBF\xBD ok"},
        {"", ""},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\xC2\xB3\xC2\xB3key\xC2\xB3\xC2\xB3Text", "³³key³³Text"},
        {std::string("\xB3\xB3key\xB3\xB3\0Text", 12), std::string("³³key³³\0Text", 16)},
    };
    for (const Case& c : cases) {
        writeBytes(folder / "text.txt", c.bytes);
        SString text = SFile::readFile((folder / "text.txt").c_str());
        EXPECT_EQ(std::string(text.getBuffer(), text.getLength()), c.text);
    }
}

TEST(SFile, WholeFileWriteReplacesThroughLinkKeepingRights)
{
    TempFolder folder;
    std::string target = folder / "ziel.ini";
    std::string link = folder / "verweis.ini";
    writeBytes(target, "alter Inhalt, der länger ist");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    ASSERT_EQ(SFile::writeFile(link.c_str(), SString("neu\r\n")), 1);
    EXPECT_EQ(readBytes(target), "neu\r\n");
    struct stat info;
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    SMem bytes(SString("\x01\x02"));
    ASSERT_EQ(SFile::writeFile(target.c_str(), bytes), 1);
    SMem back;
    ASSERT_EQ(SFile::readFile(target.c_str(), back), 1);
    EXPECT_EQ(back.getSize(), 2);
    ASSERT_EQ(SFile::writeFile((folder / "leer.txt").c_str(), SString()), 1);
    EXPECT_EQ(readBytes(folder / "leer.txt"), "");
    EXPECT_EQ(folderEntries(folder.path).size(), 3u);
}

// A link to a file not made yet stays a link, through a chain of links, and the file is made where
// the last one points; a ring of links is refused and left as it was.
TEST(SFile, WholeFileWriteThroughALinkToNoFileMakesItsTarget)
{
    TempFolder folder;
    ASSERT_EQ(mkdir((folder / "neu").c_str(), 0755), 0);
    std::string first = folder / "weiter.s", second = folder / "verweis.s";
    ASSERT_EQ(symlink("verweis.s", first.c_str()), 0);
    ASSERT_EQ(symlink("neu/ziel.s", second.c_str()), 0);

    ASSERT_EQ(SFile::writeFile(first.c_str(), SString("neu\r\n")), 1);
    EXPECT_EQ(readBytes(folder / "neu/ziel.s"), "neu\r\n");
    struct stat info;
    for (const std::string& name : {first, second}) {
        ASSERT_EQ(lstat(name.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << name;
    }

    std::string ring = folder / "ring.s", back = folder / "zurueck.s";
    ASSERT_EQ(symlink("zurueck.s", ring.c_str()), 0);
    ASSERT_EQ(symlink("ring.s", back.c_str()), 0);
    SString error;
    EXPECT_EQ(SFile::writeFile(ring.c_str(), SString("neu"), &error), 0);
    EXPECT_EQ(std::string(error), "Fehler beim Anlegen der Datei '" + ring + "'\r\n" + strerror(ELOOP));
    ASSERT_EQ(lstat(ring.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(folderEntries(folder.path).size(), 5u);
}

TEST(SFile, WholeFileWriteInAFolderWithoutWriteRightsGoesInPlaceOrNamesTheCause)
{
    TempFolder folder;
    std::string closed = folder / "zu";
    ASSERT_EQ(chmod(folder.path.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(closed.c_str(), 0755), 0);
    writeBytes(closed + "/offen.ini", "alter Inhalt, der länger ist");
    writeBytes(closed + "/gesperrt.ini", "bleibt");
    ASSERT_EQ(chmod((closed + "/offen.ini").c_str(), 0666), 0);
    ASSERT_EQ(chmod((closed + "/gesperrt.ini").c_str(), 0444), 0);
    struct stat before;
    ASSERT_EQ(stat((closed + "/offen.ini").c_str(), &before), 0);
    ASSERT_EQ(chmod(closed.c_str(), 0555), 0);

    auto save = [&closed](const char* name) {
        return asUnprivilegedUser([&closed, name] {
            BoxRecorder boxes;
            SString error;
            std::string path = closed + "/" + name;
            return SFile::writeFile(path.c_str(), SString("neu\r\n"), &error) ? std::string("ok") : std::string(error);
        });
    };
    EXPECT_EQ(save("offen.ini"), "ok");
    EXPECT_EQ(readBytes(closed + "/offen.ini"), "neu\r\n");
    struct stat after;
    ASSERT_EQ(stat((closed + "/offen.ini").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    EXPECT_EQ(save("gesperrt.ini"), "Die Datei '" + closed + "/gesperrt.ini' ist schreibgeschützt.\r\n" + strerror(EACCES));
    EXPECT_EQ(readBytes(closed + "/gesperrt.ini"), "bleibt");
    EXPECT_EQ(save("neu.ini"), "Fehler beim Anlegen der Datei '" + closed + "/neu.ini'\r\n" + strerror(EACCES));
    EXPECT_EQ(folderEntries(closed).size(), 2u);
    chmod(closed.c_str(), 0755);
}

TEST(SFile, FailedWholeFileWriteLeavesOldFileIntact)
{
    TempFolder folder;
    std::string path = folder / "projekt.ini";
    const std::string old = "[Projekt]\r\nname=alt\r\n";
    std::string large(64 * 1024, 'x');
    for (bool asText : {true, false}) {
        writeBytes(path, old);
        SString error;
        int ok;
        {
            FileSizeLimit limit(4096);
            ok = asText ? SFile::writeFile(path.c_str(), SString(large.c_str()), &error)
                        : SFile::writeFile(path.c_str(), SMem(SString(large.c_str())), &error);
        }
        SCOPED_TRACE(asText ? "text" : "block");
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(std::string(error), std::string("Fehler beim Schreiben: ") + strerror(EFBIG));
        EXPECT_EQ(readBytes(path), old);
        EXPECT_EQ(folderEntries(folder.path), std::vector<std::string>{"projekt.ini"});
    }
}

// A file with two names, and a file in a folder that takes no new file, are written in place: the
// names stay one file, and a write that fails as on a full disk puts the old content back.
TEST(SFile, InPlaceWritesKeepOneFileAndPutTheOldContentBackWhenTheWriteFails)
{
    TempFolder folder;
    const std::string old(100000, 'a');
    const SString longer = SString::fromBytes(std::string(150000, 'n').data(), 150000);
    const std::string full = std::string("Fehler beim Schreiben: ") + strerror(EFBIG);
    std::string path = folder / "quelle.s", second = folder / "zweiter-name.s";
    writeBytes(path, old);
    ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
    struct stat before, after;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    // The disk fills up beyond the old content or inside it: either way the bytes the write
    // changed go back, and the message says nothing was lost.
    for (rlim_t room : {120000, 50000}) {
        SString error;
        {
            FileSizeLimit limit(room);
            EXPECT_EQ(SFile::writeFile(path.c_str(), longer, &error), 0);
        }
        EXPECT_EQ(std::string(error), full) << room;
        EXPECT_TRUE(readBytes(path) == old) << room << ": " << readBytes(path).size() << " bytes";
    }
    ASSERT_EQ(SFile::writeFile(path.c_str(), SString("neu")), 1);
    EXPECT_EQ(readBytes(second), "neu");
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);

    std::string closed = folder / "zu";
    ASSERT_EQ(chmod(folder.path.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(closed.c_str(), 0755), 0);
    writeBytes(closed + "/offen.s", old);
    ASSERT_EQ(chmod((closed + "/offen.s").c_str(), 0666), 0);
    ASSERT_EQ(chmod(closed.c_str(), 0555), 0);
    std::string outcome = asUnprivilegedUser([&closed, &longer] {
        SString failure;
        FileSizeLimit limit(120000);
        return SFile::writeFile((closed + "/offen.s").c_str(), longer, &failure) ? std::string("ok")
                                                                                 : std::string(failure);
    });
    EXPECT_EQ(outcome, full);
    EXPECT_TRUE(readBytes(closed + "/offen.s") == old) << readBytes(closed + "/offen.s").size() << " bytes";
    chmod(closed.c_str(), 0755);
}

// The new file takes the old one's owner, group and rights; where the user may not give them to
// it, the old file is written in place and keeps them.
TEST(SFile, ReplacingKeepsOwnerGroupAndRights)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    TempFolder folder;
    ASSERT_EQ(chmod(folder.path.c_str(), 0777), 0);
    std::string theirs = folder / "fremd.s", mine = folder / "eigen.s";
    writeBytes(theirs, "alt");
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(theirs.c_str(), 0640), 0);
    writeBytes(mine, "alt");
    ASSERT_EQ(chmod(mine.c_str(), 0666), 0);
    struct stat before, after;
    ASSERT_EQ(stat(mine.c_str(), &before), 0);

    ASSERT_EQ(SFile::writeFile(theirs.c_str(), SString("neu")), 1);
    EXPECT_EQ(asUnprivilegedUser([&mine] { return SFile::writeFile(mine.c_str(), SString("neu")) ? "ok" : "failed"; }),
              "ok");
    ASSERT_EQ(stat(theirs.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(readBytes(theirs), "neu");
    ASSERT_EQ(stat(mine.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(readBytes(mine), "neu");
}

namespace {

// The access list of a file as getfacl prints it.
std::string accessList(const std::string& path)
{
    TempFolder logs;
    std::string list;
    EXPECT_EQ(runTool({"getfacl", "--omit-header", "--absolute-names", path}, &list, logs / "getfacl.txt"), 0);
    return list;
}

std::string attribute(const std::string& path, const char* name)
{
    char value[256];
    ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
    return length < 0 ? std::string("(") + strerror(errno) + ")" : std::string(value, size_t(length));
}

}

// A new file in place of the old one takes its access list and extended attributes along: a
// group that may only read keeps it so behind a mask that would let it write, and a folder's
// default list gives a file that had none no new rights. Where the user may not give the new file
// an attribute, the old file is written in place and keeps them all.
TEST(SFile, ReplacingKeepsTheAccessListAndTheExtendedAttributes)
{
    TempFolder folder;
    std::string listed = folder / "liste.s";
    writeBytes(listed, "alt");
    ASSERT_EQ(chmod(listed.c_str(), 0640), 0);
    ASSERT_EQ(runTool({"setfacl", "-m", "u:65534:r--,g::r--,m::rw-", listed}), 0) << "setfacl is needed";
    ASSERT_EQ(setxattr(listed.c_str(), "user.pendrix", "Zeile 12", 8, 0), 0);
    const std::string list = accessList(listed);
    ASSERT_NE(list.find("group::r--"), std::string::npos) << list;

    std::string inherited = folder / "erbt";
    ASSERT_EQ(mkdir(inherited.c_str(), 0755), 0);
    ASSERT_EQ(runTool({"setfacl", "-d", "-m", "u:65534:rwx", inherited}), 0);
    std::string plain = inherited + "/ohne.s";
    writeBytes(plain, "alt");
    ASSERT_EQ(runTool({"setfacl", "-b", plain}), 0);
    ASSERT_EQ(chmod(plain.c_str(), 0600), 0);
    const std::string plainList = accessList(plain);

    ASSERT_EQ(SFile::writeFile(listed.c_str(), SString("neu")), 1);
    ASSERT_EQ(SFile::writeFile(plain.c_str(), SString("neu")), 1);
    EXPECT_EQ(readBytes(listed), "neu");
    EXPECT_EQ(accessList(listed), list);
    EXPECT_EQ(attribute(listed, "user.pendrix"), "Zeile 12");
    EXPECT_EQ(readBytes(plain), "neu");
    EXPECT_EQ(accessList(plain), plainList);
    struct stat info;
    ASSERT_EQ(stat(plain.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    if (geteuid() != 0)
        GTEST_SKIP() << "an attribute the user may not set needs root to set it first";
    ASSERT_EQ(chmod(folder.path.c_str(), 0777), 0);
    std::string marked = folder / "markiert.s";
    writeBytes(marked, "alt");
    ASSERT_EQ(chown(marked.c_str(), 65534, 65534), 0);
    ASSERT_EQ(setxattr(marked.c_str(), "security.pendrix", "geprueft", 8, 0), 0);
    struct stat before, after;
    ASSERT_EQ(stat(marked.c_str(), &before), 0);
    EXPECT_EQ(
        asUnprivilegedUser([&marked] { return SFile::writeFile(marked.c_str(), SString("neu")) ? "ok" : "failed"; }),
        "ok");
    EXPECT_EQ(readBytes(marked), "neu");
    EXPECT_EQ(attribute(marked, "security.pendrix"), "geprueft");
    ASSERT_EQ(stat(marked.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(SFile, TempFileIsMadeInTheFolderWithThePrefix)
{
    TempFolder folder;
    SFile file;
    ASSERT_EQ(file.createTempFile("kiv", folder.path.c_str()), 1);
    std::string name = file.getFileName().getBuffer();
    EXPECT_EQ(name.rfind(folder / "kiv", 0), 0u) << name;
    EXPECT_EQ(file.write("abc", 3), 1);
    file.close();
    EXPECT_EQ(readBytes(name), "abc");
    EXPECT_EQ(file.createTempFile("kiv", (folder / "fehlt").c_str()), 0);
}

}  // namespace
