// Language files: entries, comments and empty keys in the load, and files in either encoding.
#include <gtest/gtest.h>

#include <string>

#include "KIV_UTIL/SLanguageFile.h"
#include "support/TempFolder.h"

#define MARK "\xC2\xB3\xC2\xB3"

namespace {

std::string text(const SString& s)
{
    return std::string(s.getBuffer(), s.getLength());
}

std::string translated(SLanguage& table, const std::string& literal)
{
    int len = -1;
    const char* result = table.translate(literal.c_str(), &len);
    return std::string(result, len);
}

std::string emptyKeyLine(int number)
{
    return "SLanguage::load(..) Eintrag Nr. " + std::to_string(number) + " hat einen leeren Schlüssel.\r\n";
}

int load(SLanguage& table, const std::string& content)
{
    SString fileText;
    fileText.append(SString(content.c_str()));
    int result = table.load(fileText);
    EXPECT_EQ(fileText.getLength(), 0);
    return result;
}

TEST(SLanguageFile, LoadReadsEntriesAcrossLinesAndSkipsComments)
{
    SLanguage table;
    EXPECT_EQ(load(table,
                   "; Deutsch -> English\r\n"
                   "btnSend=Send" MARK "\r\n"
                   "# second comment\n"
                   "  msgLong=Line one\r\nline two" MARK "\n"
                   "eq=a=b" MARK "onlyKey" MARK "btnSend=Again" MARK),
              1);
    EXPECT_EQ(table.getEntryCount(), 5);
    EXPECT_EQ(translated(table, MARK "btnSend" MARK "Senden"), "Send");
    EXPECT_EQ(translated(table, MARK "msgLong" MARK "x"), "Line one\r\nline two");
    EXPECT_EQ(translated(table, MARK "eq" MARK "x"), "a=b");
    EXPECT_EQ(translated(table, MARK "onlyKey" MARK "Standard"), "");
    EXPECT_EQ(text(table.getLoadErrors()), "");
    EXPECT_EQ(table.isEnabled(), 1);

    // A later load adds to the tables.
    load(table, "more=Mehr" MARK);
    EXPECT_EQ(translated(table, MARK "more" MARK "x"), "Mehr");
    EXPECT_EQ(translated(table, MARK "eq" MARK "x"), "a=b");
}

TEST(SLanguageFile, EmptyKeysAreReportedWithTheirEntryNumber)
{
    struct Case {
        const char* content;
        std::string errors;
        int entries;
    };
    const Case cases[] = {
        {"=x" MARK, emptyKeyLine(1), 0},
        {"; c\nk=v" MARK "=x" MARK, emptyKeyLine(3), 1},
        {"k=v" MARK "  \r\n", emptyKeyLine(2), 1},
        {"# only a comment", "", 0},
    };
    for (const Case& c : cases) {
        SLanguage table;
        load(table, c.content);
        EXPECT_EQ(text(table.getLoadErrors()), c.errors) << c.content;
        EXPECT_EQ(table.getEntryCount(), c.entries) << c.content;
    }
}

class SLanguageFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.path.empty()); }

    std::string write(const std::string& name, const std::string& bytes)
    {
        writeBytes(folder / name, bytes);
        return folder / name;
    }

    TempFolder folder;
};

TEST_F(SLanguageFileOnDisk, FilesAreReadAsUtf8OrConvertedFromWindows1252)
{
    SLanguage table;
    EXPECT_EQ(SLanguageFile::load(table, write("a_de.lng", "size=Größe €" MARK).c_str()), 1);
    EXPECT_EQ(SLanguageFile::load(table, write("b_de.lng", "old=Gr\xF6\xDF" "e \x80\xB3\xB3" "x=\x84y\x93\xB3\xB3"
                                                         "mixed=Gr\xC3\xB6\xC3\x9F" "e \x80" MARK).c_str()), 1);
    EXPECT_EQ(translated(table, MARK "mixed" MARK "x"), "Größe €");
    EXPECT_EQ(translated(table, MARK "size" MARK "x"), "Größe €");
    EXPECT_EQ(translated(table, MARK "old" MARK "x"), "Größe €");
    EXPECT_EQ(translated(table, MARK "x" MARK "-"), "„y“");

    SString fileText = "unchanged";
    EXPECT_EQ(SLanguageFile::read((folder / "missing.lng").c_str(), fileText), 0);
    EXPECT_EQ(text(fileText), "unchanged");
    EXPECT_EQ(SLanguageFile::read(write("marked.lng", MARK "k=v" MARK).c_str(), fileText), 1);
    EXPECT_EQ(text(fileText), MARK "k=v" MARK);
}

TEST_F(SLanguageFileOnDisk, AByteOrderMarkIsNotPartOfTheFirstKey)
{
    SLanguage table;
    EXPECT_EQ(SLanguageFile::load(table, write("c_de.lng", "\xEF\xBB\xBF" "first=Erster" MARK "next=Weiter" MARK).c_str()), 1);
    EXPECT_EQ(translated(table, MARK "first" MARK "x"), "Erster");
    EXPECT_EQ(translated(table, MARK "next" MARK "x"), "Weiter");
}

}  // namespace
