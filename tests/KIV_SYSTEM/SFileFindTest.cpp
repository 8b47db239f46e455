// Wildcard search and the recursive search on a real tree.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_UTIL/SStringList.h"
#include "support/TempFolder.h"

namespace {

std::string hits(SFileFind& find, const std::string& pattern)
{
    std::string names;
    for (int found = find.findFirst(pattern.c_str()); found; found = find.findNext())
        names += std::string(find.getName()) + (find.isDirectory() ? "/" : "") + " ";
    return names;
}

TEST(SFileFind, PatternsMatchNamesInByteOrder)
{
    TempFolder folder;
    for (const char* name : {"b.asm", "a.asm", "Makefile", "haupt.c", "x.ASM", "a1.asm"})
        writeBytes(folder / name, "");
    ASSERT_EQ(mkdir((folder / "src").c_str(), 0755), 0);
    struct Case {
        const char* pattern;
        const char* names;
    };
    const Case cases[] = {
        {"*.asm", "a.asm a1.asm b.asm "},
        {"?.asm", "a.asm b.asm "},
        {"*.*", "./ ../ Makefile a.asm a1.asm b.asm haupt.c src/ x.ASM "},
        {"a*.*", "a.asm a1.asm "},
        {"*", "./ ../ Makefile a.asm a1.asm b.asm haupt.c src/ x.ASM "},
        {"haupt.c", "haupt.c "},
        {"src", "src/ "},
        {"*.h", ""},
        {"fehlt.c", ""},
    };
    SFileFind find;
    for (const Case& c : cases)
        EXPECT_EQ(hits(find, folder / c.pattern), c.names) << c.pattern;
}

TEST(SFileFind, HitDescribesTheFile)
{
    TempFolder folder;
    writeBytes(folder / ".versteckt", "12345");
    ASSERT_EQ(chmod((folder / ".versteckt").c_str(), 0444), 0);
    timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / ".versteckt").c_str(), times, 0), 0);

    SFileFind find;
    ASSERT_EQ(find.findFirst((folder / ".versteckt").c_str()), 1);
    EXPECT_EQ(find.getSize(), 5u);
    EXPECT_EQ(find.getTime().getTime(), 1000000000);
    EXPECT_EQ(find.getAttributes(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(find.isDots());
    EXPECT_EQ(std::string(find.getPath()), folder / ".versteckt");

    EXPECT_EQ(SFileFind::exists(folder.path.c_str()), 1);
    EXPECT_EQ(SFileFind::exists((folder / "*.*").c_str()), 1);
    EXPECT_EQ(SFileFind::exists((folder / "*.txt").c_str()), 0);
    EXPECT_EQ(SFileFind::exists((folder / "fehlt").c_str()), 0);
}

TEST(SFileFind, NamesAreDataAndNeverTranslated)
{
    TempFolder folder;
    const std::string name = "\xC2\xB3\xC2\xB3k\xC2\xB3\xC2\xB3Vorgabe.txt";
    writeBytes(folder / name, "");
    SFileFind find;
    ASSERT_EQ(find.findFirst((folder / "*.txt").c_str()), 1);
    EXPECT_EQ(std::string(find.getName()), name);
}

TEST(SFileFind, PatternWithoutFolderIsTakenFromTheCurrentOne)
{
    TempFolder folder;
    writeBytes(folder / "hier.txt", "");
    SFileFind find;
    int found = 0;
    std::string path;
    folder.runInside([&] {
        found = find.findFirst("*.txt");
        path = find.getPath().getBuffer();
    });
    ASSERT_EQ(found, 1);
    EXPECT_EQ(path, folder / "hier.txt");
}

TEST(SFileFind, FindAllEntersEveryFolderAndSurvivesLinkLoops)
{
    TempFolder folder;
    for (const char* dir : {"docs", "docs/tief", "src", "src/lib.asm"})
        ASSERT_EQ(mkdir((folder / dir).c_str(), 0755), 0);
    for (const char* file : {"a.asm", "notiz.txt", "docs/tief/d.asm", "src/b.asm", "src/lib.asm/c.asm", "src/e.inc"})
        writeBytes(folder / file, "");
    ASSERT_EQ(symlink(folder.path.c_str(), (folder / "src/zurueck").c_str()), 0);
    ASSERT_EQ(symlink("..", (folder / "docs/tief/hoch").c_str()), 0);

    SStringList list;
    list.add("schon da", 0);
    EXPECT_EQ(SFileFind::findAll(folder.path.c_str(), list, "*.asm"), 4);
    ASSERT_EQ(list.getCount(), 5);
    const std::string expected[] = {"schon da", folder / "a.asm", folder / "docs/tief/d.asm", folder / "src/b.asm",
                                    folder / "src/lib.asm/c.asm"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(list.getAt(i)), expected[i]);

    SStringList all;
    EXPECT_EQ(SFileFind::findAll(folder.path.c_str(), all, "*.*"), 6);
    EXPECT_EQ(SFileFind::findAll((folder / "fehlt").c_str(), all, "*.*"), 0);
}

}  // namespace
