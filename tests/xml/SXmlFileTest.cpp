// Tests of XML documents and of loading them from plain and compressed files.
#include <gtest/gtest.h>

#include <string>

#include "KIV_SYSTEM/SKompress.h"
#include "KIV_SYSTEM/SMem.h"
#include "support/TempFolder.h"
#include "xml/SXmlData.h"
#include "xml/SXmlFile.h"

namespace {

std::string str(const SString& s)
{
    return std::string(s.getBuffer(), size_t(s.getLength()));
}

class SXmlFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes)
    {
        writeBytes(folder / name, bytes);
        return folder / name;
    }

    std::string writeCompressed(const std::string& name, const std::string& text)
    {
        SKompress kompress;
        SMem& packed = kompress.compress(text.data(), int(text.size()));
        return write(name, std::string(reinterpret_cast<const char*>(packed.getBuffer()), size_t(packed.getSize())));
    }

    TempFolder folder;
    std::string dir = folder.path;
};

const char* const kDatabase =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mcus>\n"
    "  <mcu name=\"ATmega8\" parseOnlyWhenUse=\"1\"><fuse name=\"lo\">E1</fuse></mcu>\n"
    "  <mcu name=\"ATtiny13\"><fuse name=\"lo\">6A</fuse></mcu>\n"
    "</mcus>\n";

TEST(SXmlDataTest, PrologRootAndLookups)
{
    SXmlData data;
    ASSERT_GT(data.parse(kDatabase), 0);
    EXPECT_EQ(str(data.getProlog()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(data.getTag("mcus"), data.getRoot());
    EXPECT_EQ(str(data.getTag("mcu", 2)->getAttribute("name")), "ATtiny13");
    EXPECT_FALSE(data.getTag("board")->isValid());
    EXPECT_EQ(str(data.getTag("mcu")->getChild("fuse")->getContent()), "E1");

    // Parsed once only.
    EXPECT_EQ(data.parse("<other/>"), 0);
    EXPECT_EQ(str(data.getRoot()->getName()), "mcus");

    SString text = data.toString();
    EXPECT_EQ(str(text).substr(0, 41), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<");

    SXmlData copy;
    copy = data;
    EXPECT_EQ(str(copy.toString()), str(text));

    data.clear();
    EXPECT_EQ(str(data.getProlog()), "");
    EXPECT_GT(data.parse("<again/>"), 0);
    EXPECT_EQ(str(data.getRoot()->getName()), "again");
}

TEST(SXmlDataTest, RootIsTheElementWhateverStandsBeforeIt)
{
    struct Case {
        const char* text;
        const char* prolog;
    } cases[] = {
        {"<r><?pi x?><a>1</a></r>", ""},
        {"<?xml version=\"1.0\"?>\n<!-- Kopf > Zeile -->\n<r><a>1</a></r>", "<?xml version=\"1.0\"?>"},
        {"<?xml version=\"1.0\"?><!DOCTYPE r><?style x?><r><a>1</a></r>", "<?xml version=\"1.0\"?>"},
    };
    for (const Case& c : cases) {
        SXmlData data;
        EXPECT_GT(data.parse(c.text), 0) << c.text;
        EXPECT_EQ(str(data.getProlog()), c.prolog);
        EXPECT_EQ(str(data.getRoot()->getName()), "r") << c.text;
        EXPECT_EQ(str(data.getTag("a")->getContent()), "1") << c.text;
    }
    SXmlData onlyComment;
    EXPECT_EQ(onlyComment.parse("<!-- nichts -->"), -1);
}

TEST_F(SXmlFileTest, LoadsPlainTextWhateverTheExtensionCase)
{
    for (const char* name : {"a.xml", "b.XML"}) {
        SXmlFile file;
        EXPECT_GT(file.load(write(name, kDatabase).c_str()), 0) << name;
        EXPECT_EQ(str(file.getTag("mcu")->getAttribute("name")), "ATmega8");
    }
}

TEST_F(SXmlFileTest, LoadsCompressedFile)
{
    SXmlFile file;
    ASSERT_GT(file.load(writeCompressed("avr.cxf", kDatabase).c_str()), 0) << str(file.getErrorText());
    EXPECT_EQ(str(file.getTag("mcu", 2)->getChild("fuse")->getContent()), "6A");
}

TEST_F(SXmlFileTest, FailuresLeaveNoTreeAndSayWhy)
{
    struct Case {
        std::string path;
        const char* error;
    } cases[] = {
        {dir + "/missing.xml", "Fehler: Datei nicht gefunden: "},
        {write("empty.xml", ""), "Fehler: beim Auslesen der Datei "},
        {write("plain.cxf", kDatabase), "Fehler: beim Dekomprimieren der Datei "},
        // A database cut short must never pass for a loaded one.
        {write("cut.xml", std::string(kDatabase).substr(0, 140)), "Fehler: fehlerhaftes XML in der Datei "},
        {writeCompressed("cut.cxf", std::string(kDatabase).substr(0, 140)), "Fehler: fehlerhaftes XML in der Datei "},
    };
    for (const Case& c : cases) {
        SXmlFile file;
        EXPECT_EQ(file.load(c.path.c_str()), 0) << c.path;
        EXPECT_EQ(str(file.getErrorText()), c.error + c.path);
        EXPECT_FALSE(file.getTag("mcu")->isValid()) << c.path;
    }
}

TEST_F(SXmlFileTest, SecondLoadChangesNothing)
{
    SXmlFile file;
    ASSERT_GT(file.load(write("a.xml", kDatabase).c_str()), 0);
    EXPECT_EQ(file.load((dir + "/missing.xml").c_str()), 0);
    EXPECT_EQ(str(file.getErrorText()), "");
    EXPECT_EQ(str(file.getTag("mcu")->getAttribute("name")), "ATmega8");
}

}  // namespace
