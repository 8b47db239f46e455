// Settings files: lookups, edits, history lists, numbers, masked files and safe saving on real files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SMapStringToNum.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SStringList.h"
#include "platform/MessageBox.h"
#include "support/BoxRecorder.h"
#include "support/TempFolder.h"

namespace {

using namespace std::string_literals;

const std::string fixtures = PENDRIX_FIXTURES;

std::string replaceAll(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::vector<std::string> items(SStringList& list)
{
    std::vector<std::string> result;
    for (int i = 0; i < list.getCount(); ++i)
        result.push_back(list.getAt(i).getBuffer());
    return result;
}

class SFileIniTest : public ::testing::Test {
protected:
    TempFolder folder;
    BoxRecorder boxes;
    std::string settings = readBytes(fixtures + "/ini-settings.ini");

    // The fixture (or text) as a file in the temporary folder, opened.
    std::unique_ptr<SFileIni> openCopy(const std::string& text, const std::string& name = "test.ini")
    {
        writeBytes(folder / name, text);
        auto ini = std::make_unique<SFileIni>();
        EXPECT_EQ(ini->open((folder / name).c_str(), 0, 0), 1);
        return ini;
    }
};

TEST_F(SFileIniTest, OpenAndSaveKeepEveryByteForEachLineEnding)
{
    for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(lineEnd));
        std::string text = replaceAll(settings, "\r\n", lineEnd);
        auto ini = openCopy(text);
        EXPECT_EQ(ini->getValue("setup", "trail", ""), "a  ");
        EXPECT_EQ(ini->save(), 1);
        EXPECT_EQ(readBytes(folder / "test.ini"), text);

        // An edit is written in the file's own line ending.
        ini->setValue("Board_Mega", "port", "ttyUSB1");
        EXPECT_EQ(ini->save(), 1);
        EXPECT_EQ(readBytes(folder / "test.ini"),
                  replaceAll(settings, "\r\n", lineEnd)
                      .replace(text.find("[openHistory]"), 0, std::string("port=ttyUSB1") + lineEnd));
    }
    // Nor is a text taken for a marked one, or cut at a NUL byte.
    std::string odd("\xC2\xB3\xC2\xB3x\r\n[a]\r\nk=v\0w\r\n", 19);
    auto ini = openCopy(odd);
    EXPECT_EQ(ini->save(), 1);
    EXPECT_EQ(readBytes(folder / "test.ini"), odd);
}

TEST_F(SFileIniTest, ValuesAreRawAndKeysMatchWholeAndCaseSensitive)
{
    auto ini = openCopy(settings);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"setup", "fontSize", "12"},         // the first of two equal keys
        {"setup", "trail", "a  "},           // trailing blanks stay
        {"setup", "empty", ""},              // an empty value is not the default
        {"setup", "Key", "Groß"},
        {"setup", "key", "default"},         // "key =v" is no key "key", and "Key" is another
        {"setup", "indented", "default"},    // a key begins its line
        {"Uno_Clone", "port", "ttyUSB0"},    // not the commented-out line
        {"Board_Mega", "port", "default"},   // an empty section directly before the next
        {"setup", "port", "default"},        // keys of later sections are not found
        {"Setup", "fontSize", "default"},
        {"nowhere", "x", "default"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini->getValue(c.section, c.key, "default"), c.expected) << c.section << " " << c.key;
}

TEST_F(SFileIniTest, EditsLandInPlaceAndNewKeysAndSectionsAtTheEnd)
{
    auto ini = openCopy("[a]\r\nx=1\r\ny=2\r\n; note\r\n\r\n[b]\r\nz=3\r\n");
    EXPECT_EQ(ini->setValue("a", "x", "long value"), 1);
    ini->setValue("a", "y", "");       // removes the line
    ini->setValue("a", "new", "n");    // after the trailing comment and blank line
    ini->setValue("b", "z", "");
    ini->setValue("b", "gone", "");    // a missing key is added empty
    ini->setValue("c", "k", "v");      // a new section after one empty line
    EXPECT_EQ(ini->writeSection("d", "p=1\nq=2"), 0);  // after two empty lines, in CR LF lines
    EXPECT_EQ(ini->getValue("d", "p", ""), "1");
    EXPECT_EQ(ini->save(), 1);
    EXPECT_EQ(readBytes(folder / "test.ini"),
              "[a]\r\nx=long value\r\n; note\r\n\r\nnew=n\r\n[b]\r\ngone=\r\n"
              "\r\n[c]\r\nk=v\r\n"
              "\r\n\r\n[d]\r\np=1\r\nq=2\r\n");
}

TEST_F(SFileIniTest, SectionsAreReadReplacedAndRenamed)
{
    auto ini = openCopy(settings);
    EXPECT_EQ(ini->getSection("Board_Uno"), "port=ttyACM0\r\n");
    EXPECT_EQ(ini->getSection("Board_Mega"), "");
    EXPECT_EQ(ini->getSection("missing"), "");

    SMapStringToString texts;
    texts.set("stale", "1");
    EXPECT_EQ(ini->readSection("Uno_Clone", texts, 1), 2);
    EXPECT_EQ(texts.toString("=", ";"), "a=1;port=ttyUSB0");

    SStringList lines;
    EXPECT_EQ(ini->readSection("Uno_Clone", lines, nullptr, 0), 3);
    EXPECT_EQ(items(lines), (std::vector<std::string>{"a = 1", "; port=ttyS0", "port=ttyUSB0"}));
    SStringList keys;
    SStringList values;
    EXPECT_EQ(ini->readSection("Uno_Clone", keys, &values, 1), 2);
    EXPECT_EQ(items(keys), (std::vector<std::string>{"a", "port"}));
    EXPECT_EQ(items(values), (std::vector<std::string>{"1", "ttyUSB0"}));
    ini->writeSection("umlaut", "\xC3\x84rger=1\r\n");  // a lead byte above 127 is no blank
    EXPECT_EQ(ini->readSection("umlaut", texts, 1), 1);
    EXPECT_EQ(texts.toString("=", ";"), "Ärger=1");

    EXPECT_EQ(ini->writeSection("Board_Mega", "port=ttyUSB2"), 1);
    EXPECT_EQ(ini->writeSection("Board_Uno", ""), 1);
    EXPECT_EQ(ini->renameSection("Uno_Clone", "Board_Clone"), 1);
    EXPECT_EQ(ini->renameSection("missing", "x"), 0);
    EXPECT_EQ(ini->getValue("Board_Mega", "port", ""), "ttyUSB2");
    EXPECT_EQ(ini->getSection("Board_Uno"), "");
    EXPECT_EQ(ini->getValue("Board_Clone", "port", ""), "ttyUSB0");
    EXPECT_EQ(ini->getValue("openHistory", "maxEntries", 0), 3);
}

TEST_F(SFileIniTest, SectionNamesFollowThePatternsEachOnce)
{
    auto ini = openCopy(settings);
    SStringList names;
    SStringList bodies;
    EXPECT_EQ(ini->getSectionNames(names, "Board_*", &bodies), 2);
    EXPECT_EQ(items(names), (std::vector<std::string>{"Board_Uno", "Board_Mega"}));
    EXPECT_EQ(items(bodies), (std::vector<std::string>{"port=ttyACM0", ""}));
    EXPECT_EQ(ini->getSectionNames(names, "*_Clone|Board_*|setup"), 4);
    EXPECT_EQ(items(names), (std::vector<std::string>{"Uno_Clone", "Board_Uno", "Board_Mega", "setup"}));
    EXPECT_EQ(ini->getSectionNames(names, "*|setup"), 5);
}

TEST_F(SFileIniTest, NumbersAreWrittenPlainAndOldSeparatorsStillRead)
{
    auto ini = openCopy(settings);
    EXPECT_EQ(ini->getValue("setup", "baud", 0), 9600);
    EXPECT_EQ(ini->getValue("setup", "big", 0), 1234567);
    EXPECT_EQ(ini->getValue("setup", "ratio", 0), 1);  // not a thousands group
    EXPECT_EQ(ini->getValue("setup", "missing", 9600), 9600);
    EXPECT_EQ(ini->getValue("setup", "empty", 7), 0);

    SMapStringToNum numbers;
    ini->readSection("setup", numbers, 1);
    EXPECT_EQ(numbers.get("baud"), 9600);

    ini->setValue("setup", "baud", 115200);
    ini->setValue("setup", "negative", -5000);
    SMapStringToNum written;
    written.set("white", 16777215);
    ini->writeSection("colours", written);
    EXPECT_EQ(ini->save(), 1);
    std::string file = readBytes(folder / "test.ini");
    EXPECT_NE(file.find("baud=115200\r\n"), std::string::npos);
    EXPECT_NE(file.find("negative=-5000\r\n"), std::string::npos);
    EXPECT_NE(file.find("white=16777215\r\n"), std::string::npos);
    EXPECT_EQ(ini->getValue("setup", "baud", 0), 115200);
}

TEST_F(SFileIniTest, WritesThatWouldBreakTheFileAreRefused)
{
    {
        auto ini = openCopy("[a]\r\nx=1\r\n");
        struct Case {
            const char* section;
            const char* key;
            const char* value;
        } values[] = {
            {"a", "x", "1\r\n[setup]\r\nfontSize=99"},
            {"a", "new", "2\nadmin=1"},
            {"a", "x", "3\r"},
            {"a", "k\r\n[b]\r\nk", "v"},
            {"a\r\n[b]", "k", "v"},
            {"a", "", "v"},  // an empty key names no line
            {"a", "[B]", "v"},   // would open section B
            {"a", ";k", "v"},    // would be a comment
            {"a", "k=b", "v"},   // would read back under "k"
            {"a]x", "k", "v"},   // would end the header early
        }, entries[] = {
            {"history", nullptr, "1\r\n[setup]"},
            {"history", nullptr, "2\nadmin=1"},
            {"history", nullptr, "[setup]"},
            {"h\r\n[b]", nullptr, "e"},
        };
        for (const Case& c : values) {
            SCOPED_TRACE(testing::PrintToString(std::string(c.section) + "|" + c.key + "|" + c.value));
            EXPECT_EQ(ini->setValue(c.section, c.key, c.value), 0);
            EXPECT_STRNE(ini->getErrorText(), "");
        }
        for (const Case& c : entries)
            EXPECT_EQ(ini->addToList(c.section, c.value), 0) << testing::PrintToString(c.value);
        EXPECT_EQ(ini->setValue("a", SString::fromBytes("k\0", 2), "v"), 0);
        EXPECT_EQ(ini->setValue("a", "k", SString::fromBytes("v\0w", 3)), 0);
        EXPECT_EQ(ini->writeSection("b\r\n[c]", "k=v"), 0);
        EXPECT_EQ(ini->writeSection("b]", "k=v"), 0);
        EXPECT_EQ(ini->renameSection("a", "a]\r\n[b"), 0);
        EXPECT_EQ(ini->renameSection("a", "a]b"), 0);
        EXPECT_EQ(ini->addToList("h]", "e"), 0);
        EXPECT_EQ(ini->getValue("a", "", "default"), "default");
        EXPECT_EQ(ini->getValue("a", "", 5), 5);
        ini->setValue("a", "y", "2");
    }
    // The refusals changed nothing and did not keep the destructor from saving the sound change.
    EXPECT_EQ(readBytes(folder / "test.ini"), "[a]\r\nx=1\r\ny=2\r\n");
}

TEST_F(SFileIniTest, HistoryListsMatchWholeEntriesAndKeys)
{
    struct Case {
        const char* name;
        std::vector<std::string> before;
        const char* entry;
        std::vector<std::string> after;
    } cases[] = {
        {"a.c does not remove a.cpp", {"maxEntries=3", "a.c", "b.c", "a.cpp"}, "a.c", {"a.c", "b.c", "a.cpp"}},
        {"same path replaces its older state",
         {"maxEntries=5", "/p/b.c=1;0;0;0;0;0;0;;", "/p/a.c=9;0;0;0;0;0;0;;", "/p/a.cpp=7;0;0;0;0;0;0;;"},
         "/p/a.c=2;0;0;0;0;0;0;;",
         {"/p/a.c=2;0;0;0;0;0;0;;", "/p/b.c=1;0;0;0;0;0;0;;", "/p/a.cpp=7;0;0;0;0;0;0;;"}},
        {"an empty key clears nothing", {"maxEntries=5", "a.c", "b.c=1"}, "=x", {"=x", "a.c", "b.c=1"}},
        {"a path holding = is keyed whole",
         {"maxEntries=5", "/p/a=b.c=1;0;0;0;0;0;0;;", "/p/a=c.c=3;0;0;0;0;0;0;;"},
         "/p/a=b.c=2;0;0;0;0;0;0;;",
         {"/p/a=b.c=2;0;0;0;0;0;0;;", "/p/a=c.c=3;0;0;0;0;0;0;;"}},
        {"the same path without a state",
         {"maxEntries=5", "/p/stufe=2/main.c", "/p/stufe=3/main.c"},
         "/p/stufe=2/main.c=0;0;4;0;0;4;0;;",
         {"/p/stufe=2/main.c=0;0;4;0;0;4;0;;", "/p/stufe=3/main.c"}},
        {"a name ending in = and a number is no state",
         {"maxEntries=5", "/p/stufe=2=0;0;0;0;0;0;0;;", "/p/stufe=3"},
         "/p/stufe=2",
         {"/p/stufe=2", "/p/stufe=3"}},
        {"cut to maxEntries", {"maxEntries=2", "a", "b"}, "c", {"c", "a"}},
        {"default of 10 entries", {}, "a", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SFileIni ini;
        std::string body;
        for (const std::string& line : c.before)
            body += line + "\r\n";
        ini.writeSection("h", body.c_str());
        EXPECT_EQ(ini.addToList("h", c.entry), 1);
        SStringList entries;
        EXPECT_EQ(ini.readList("h", entries), static_cast<int>(c.after.size()));
        EXPECT_EQ(items(entries), c.after);
        EXPECT_EQ(ini.getValue("h", "maxEntries", ""),
                  c.before.empty() ? SString("10") : SString(c.before[0].substr(11).c_str()));
    }

    SFileIni ini;
    ini.writeSection("h", "maxEntries=4\r\nx\r\ny\r\nx\r\n");
    ini.removeFromList("h", "x");
    EXPECT_EQ(ini.getSection("h"), "maxEntries=4\r\ny\r\n");
}

TEST_F(SFileIniTest, MaskedFilesArePlainInMemoryAndWrittenBackByteForByte)
{
    std::string masked = readBytes(fixtures + "/ini-masked.ini");
    auto ini = openCopy(masked);
    EXPECT_EQ(ini->getValue("Lizenz", "Name", ""), "Jürgen Müller");
    SStringList names;
    ini->getSectionNames(names, "kivContentMask*");
    EXPECT_EQ(items(names), (std::vector<std::string>{"kivContentMask-12345"}));
    EXPECT_EQ(ini->save(), 1);
    EXPECT_EQ(readBytes(folder / "test.ini"), masked);

    // A plain file carrying the marker is stored masked: the first 22 bytes stay readable
    // (with "+"), every later byte is XORed with one key byte.
    std::string plain = "[kivContentMask-00042]\r\n[a]\r\nk=geheim\r\n";
    auto fresh = openCopy(plain, "fresh.ini");
    EXPECT_EQ(fresh->save(), 1);
    std::string stored = readBytes(folder / "fresh.ini");
    ASSERT_EQ(stored.size(), plain.size());
    EXPECT_EQ(stored.substr(0, 22), "[kivContentMask+00042]");
    char key = stored[22] ^ plain[22];
    EXPECT_NE(key, 0);
    for (size_t i = 22; i < plain.size(); ++i)
        EXPECT_EQ(static_cast<char>(stored[i] ^ key), plain[i]) << i;
    SFileIni again;
    EXPECT_EQ(again.open((folder / "fresh.ini").c_str(), 0, 0), 1);
    EXPECT_EQ(again.getValue("a", "k", ""), "geheim");
}

TEST_F(SFileIniTest, OpeningReadsWindows1252AndCompletesTheLastLine)
{
    // Stray bytes among UTF-8 text are read as Windows-1252; the UTF-8 stays as it is.
    auto ini = openCopy("[a]\r\nName=J\xFCrgen \x80\r\nOrt=K\xC3\xB6ln");
    EXPECT_EQ(ini->getValue("a", "Name", ""), "Jürgen €");
    EXPECT_EQ(ini->getSection("a"), "Name=Jürgen €\r\nOrt=Köln\r\n");
    ini->setValue("a", "x", "1");
    ini.reset();
    EXPECT_EQ(readBytes(folder / "test.ini"), "[a]\r\nName=Jürgen €\r\nOrt=Köln\r\nx=1\r\n");

    SFileIni created;
    EXPECT_EQ(created.open((folder / "new.ini").c_str(), 1, 0), 1);
    EXPECT_TRUE(pathExists(folder / "new.ini"));
    EXPECT_EQ(created.save(), 1);
    EXPECT_EQ(readBytes(folder / "new.ini"), "\r\n");
}

TEST_F(SFileIniTest, TheFileIsAlwaysWrittenAsValidUtf8)
{
    // A Latin-1 file name among UTF-8 text: the file stays UTF-8 and reads back the same.
    auto ini = openCopy("[recent]\r\nname=Müller\r\n");
    EXPECT_EQ(ini->setValue("recent", "file", SString::fromBytes("/home/M\xFCller/a.c", 16)), 1);
    EXPECT_EQ(ini->save(), 1);
    EXPECT_EQ(readBytes(folder / "test.ini"), "[recent]\r\nname=Müller\r\nfile=/home/Müller/a.c\r\n");
    SFileIni again;
    ASSERT_EQ(again.open((folder / "test.ini").c_str(), 0, 0), 1);
    EXPECT_EQ(again.getValue("recent", "name", ""), "Müller");
    EXPECT_EQ(again.getValue("recent", "file", ""), "/home/Müller/a.c");
}

TEST_F(SFileIniTest, ByteOrderMarksAndNulBytesHideNothing)
{
    // The mark is dropped; the first section is found and edited in place.
    auto marked = openCopy("\xEF\xBB\xBF[a]\r\nk=v\r\n");
    EXPECT_EQ(marked->getValue("a", "k", ""), "v");
    marked->setValue("a", "k", "w");
    EXPECT_EQ(marked->save(), 1);
    EXPECT_EQ(readBytes(folder / "test.ini"), "[a]\r\nk=w\r\n");

    // What follows a NUL byte is still found, and an edit does not add a second section.
    std::string withNul = "[a]\r\nk=v\0w\r\n[b]\r\nx=1\r\n"s;
    auto ini = openCopy(withNul, "nul.ini");
    EXPECT_EQ(ini->getValue("b", "x", ""), "1");
    ini->setValue("b", "x", "2");
    EXPECT_EQ(ini->save(), 1);
    EXPECT_EQ(readBytes(folder / "nul.ini"), "[a]\r\nk=v\0w\r\n[b]\r\nx=2\r\n"s);
}

TEST_F(SFileIniTest, ABodyBeginsOnTheLineAfterItsHeader)
{
    auto ini = openCopy("[a] ; Notiz\r\nk=v\r\n[b]x[c]\r\n");
    EXPECT_EQ(ini->getValue("a", "k", ""), "v");
    EXPECT_EQ(ini->getSection("b"), "");
    ini->setValue("b", "k", "1");
    EXPECT_EQ(ini->getValue("b", "k", ""), "1");
    EXPECT_EQ(ini->save(), 1);
    EXPECT_EQ(readBytes(folder / "test.ini"), "[a] ; Notiz\r\nk=v\r\n[b]x[c]\r\nk=1\r\n");
}

TEST_F(SFileIniTest, ValuesThatLookMarkedAreKeptAsTheyAre)
{
    const char* marked = "\xC2\xB3\xC2\xB3key\xC2\xB3\xC2\xB3Text";
    auto ini = openCopy(std::string("[a]\r\nk=") + marked + "\r\n");
    SString value = ini->getValue("a", "k", "");
    EXPECT_EQ(std::string(value.getBuffer(), value.getLength()), marked);
    SStringList keys;
    SStringList values;
    EXPECT_EQ(ini->readSection("a", keys, &values, 1), 1);
    EXPECT_EQ(std::string(values.getAt(0).getBuffer()), marked);
    ini->setValue("a", "j", value);
    EXPECT_EQ(ini->save(), 1);
    EXPECT_EQ(readBytes(folder / "test.ini"), std::string("[a]\r\nk=") + marked + "\r\nj=" + marked + "\r\n");
}

TEST_F(SFileIniTest, FailedOpenKeepsTheContentAndReportsWithoutBox)
{
    auto ini = openCopy("[a]\r\nk=v\r\n");
    // Too large for the int sizes: it must not be taken in part and later saved over.
    writeBytes(folder / "huge.ini", "");
    ASSERT_EQ(truncate((folder / "huge.ini").c_str(), (4LL << 30) + 10), 0);
    struct Case {
        std::string path;
        int create;
        int cause;
    } cases[] = {
        {folder / "missing.ini", 0, ENOENT},
        {folder / "no/such.ini", 1, ENOENT},
        {"", 1, ENOENT},
        {folder.path, 0, EISDIR},
        {folder / "huge.ini", 0, EOVERFLOW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ini->open(c.path.c_str(), c.create, 0), 0);
        EXPECT_EQ(ini->isOpen(), 0);
        EXPECT_EQ(std::string(ini->getErrorText()), strerror(c.cause));
        EXPECT_EQ(ini->getValue("a", "k", ""), "v");
    }
    EXPECT_TRUE(boxes.boxes.empty());

    // Changes made while closed cannot be saved, so the next open refuses.
    ini->setValue("a", "k", "w");
    EXPECT_EQ(ini->open((folder / "test.ini").c_str(), 0, 0), 0);
    EXPECT_EQ(readBytes(folder / "test.ini"), "[a]\r\nk=v\r\n");
}

TEST_F(SFileIniTest, SavingReplacesTheFileAndReportsEveryFailure)
{
    // A file with a second name stays one file: both names read the new bytes.
    auto ini = openCopy("[a]\r\nk=v\r\n");
    ASSERT_EQ(link((folder / "test.ini").c_str(), (folder / "second.ini").c_str()), 0);
    ini->setValue("a", "k", "new");
    EXPECT_EQ(ini->save(), 1);
    EXPECT_EQ(readBytes(folder / "second.ini"), "[a]\r\nk=new\r\n");
    EXPECT_EQ(readBytes(folder / "test.ini"), "[a]\r\nk=new\r\n");

    // A write that fails after the file was opened is reported without a box.
    EXPECT_EQ(ini->createFile("/dev/full"), 1);
    EXPECT_EQ(ini->save(), 0);
    EXPECT_TRUE(SString(ini->getErrorText()).startsWith("Fehler beim Schreiben: "));
    EXPECT_TRUE(boxes.boxes.empty());

    // A folder that does not exist: the open box, the same text kept, and still dirty.
    ini->setValue("a", "k", "x");
    EXPECT_EQ(ini->createFile((folder / "no/such.ini").c_str()), 0);
    EXPECT_EQ(std::string(ini->getErrorText()), strerror(ENOENT));
    ini->setValue("a", "k", "y");
    ASSERT_EQ(ini->open((folder / "test.ini").c_str(), 0, 0), 0);  // the pending save fails
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Fehler SFile::open(..)");
    EXPECT_EQ(SString(boxes.boxes[0].text.c_str()), ini->getErrorText());
    ini.reset();  // the destructor does not try again
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(readBytes(folder / "test.ini"), "[a]\r\nk=new\r\n");
}

TEST_F(SFileIniTest, TheDestructorSavesOnlyWhatMayBeSaved)
{
    {
        SFileIni ini;
        ASSERT_EQ(ini.open((folder / "kept.ini").c_str(), 1, 1), 1);
        ini.setValue("a", "k", "v");
        EXPECT_EQ(ini.save(), 0);
    }
    EXPECT_EQ(readBytes(folder / "kept.ini"), "");
    {
        // Opening the next file drops the changes that could not be saved, and opens it.
        SFileIni ini;
        ASSERT_EQ(ini.open((folder / "kept.ini").c_str(), 0, 1), 1);
        ini.setValue("a", "k", "v");
        writeBytes(folder / "next.ini", "[b]\r\nk=w\r\n");
        ASSERT_EQ(ini.open((folder / "next.ini").c_str(), 0, 0), 1);
        EXPECT_STREQ(ini.getValue("b", "k", ""), "w");
        EXPECT_STREQ(ini.getValue("a", "k", "-"), "-");
    }
    EXPECT_EQ(readBytes(folder / "kept.ini"), "");
    EXPECT_EQ(readBytes(folder / "next.ini"), "[b]\r\nk=w\r\n") << "nothing was changed in it";
    {
        SFileIni ini;
        ASSERT_EQ(ini.open((folder / "saved.ini").c_str(), 1, 0), 1);
        ini.setValue("a", "k", "v");
    }
    EXPECT_EQ(readBytes(folder / "saved.ini"), "\r\n\r\n[a]\r\nk=v\r\n");
    {
        // A new file takes the content as it is.
        SFileIni ini;
        ini.setValue("s", "k", "v");
        EXPECT_EQ(ini.createFile((folder / "other.ini").c_str()), 1);
    }
    EXPECT_EQ(readBytes(folder / "other.ini"), "\r\n[s]\r\nk=v\r\n");
}

}  // namespace
