// The tool output converter: file references, rules and rows against small schemas, and the
// program's schemas against what avr-gcc, avr-as and avra really print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IdeTest.h"
#include "app/HTMLOutputConverter.h"
#include "platform/MessageBox.h"
#include "support/CommandOutput.h"
#include "support/TempFolder.h"

namespace {

std::string str(const SString& s)
{
    return std::string(s.getBuffer(), static_cast<size_t>(s.getLength()));
}

SStringList listOf(const char* text)
{
    SStringList list;
    list.split(text, ",");
    return list;
}

class HTMLOutputConverterTest : public IdeTest {
protected:
    // The rows of one piece of output, without the table around them.
    std::string rows(const std::string& text)
    {
        std::string html = str(converter.makeHtml(text.c_str()));
        const std::string head = "<table class='main'>", tail = "</table>";
        EXPECT_EQ(html.compare(0, head.size(), head), 0) << html;
        EXPECT_GE(html.size(), head.size() + tail.size());
        return html.substr(head.size(), html.size() - head.size() - tail.size());
    }

    HTMLOutputConverter converter;
};

TEST_F(HTMLOutputConverterTest, FindsFileReferencesAsTheirPartsSay)
{
    struct Case {
        const char* line;
        const char* pattern;
        const char* extensions;
        int start;
        const char* before;
        const char* fileWithPath;
        const char* fileName;
        const char* lineNumber;
        const char* after;
    } cases[] = {
        {"C:\\avr\\main.c:12: error: x", ":z:", "c", 0, "", "C:\\avr\\main.c", "main.c", "12", " error: x"},
        {"main.c: In function f:", ":z:", "c", 0, "", "main.c", "main.c", "", ": In function f:"},
        {"\\\\server\\share\\file.c:3: x", ":z:", "c", 0, "", "\\\\server\\share\\file.c", "file.c", "3", " x"},
        {"/home/u/blink.c:7:5: warning: w", ":z:", "c,h", 0, "", "/home/u/blink.c", "blink.c", "7", "5: warning: w"},
        // the name before the last dot only: "a." stands in front of it
        {"a.b.c:5: x", ":z:", "c", 2, "a.", "b.c", "b.c", "5", " x"},
        {"main.cpp:1: x", ":z:", "c,h", -1, "", "", "", "", ""},
        {"MAIN.C:1: x", ":z:", "c,h", 0, "", "MAIN.C", "MAIN.C", "1", " x"},
        {"  main.c:1: x", ":z:", "c", 2, "  ", "main.c", "main.c", "1", " x"},
        // umlauts are letters of names and extensions
        {"Prüfung/Grüße.c:9: x", ":z:", "c", 0, "", "Prüfung/Grüße.c", "Grüße.c", "9", " x"},
        // without a list, an extension of at most four characters
        {"x.longer:1: y.abcd:2:", ":z:", "", 12, "x.longer:1: ", "y.abcd", "y.abcd", "2", ""},
        {"prog.asm(12) : Error", "(z)", "asm", 0, "", "prog.asm", "prog.asm", "12", " : Error"},
        {"prog.asm  (12) x", "*(z)", "asm", 0, "", "prog.asm", "prog.asm", "12", " x"},
        {"main.c:", ":z:", "c", 0, "", "main.c", "main.c", "", ":"},
        {".c:1:", ":z:", "c", -1, "", "", "", "", ""},
        {"ende.", ":z:", "", -1, "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SString before, after, fileWithPath, fileName, lineNumber;
        SStringList extensions = c.extensions[0] ? listOf(c.extensions) : SStringList();
        int start = HTMLOutputConverter::findFileAndLine(c.line, c.pattern, before, after, fileWithPath, fileName,
                                                         lineNumber, extensions);
        EXPECT_EQ(start, c.start) << c.line;
        if (start < 0)
            continue;
        EXPECT_EQ(str(before), c.before) << c.line;
        EXPECT_EQ(str(fileWithPath), c.fileWithPath) << c.line;
        EXPECT_EQ(str(fileName), c.fileName) << c.line;
        EXPECT_EQ(str(lineNumber), c.lineNumber) << c.line;
        EXPECT_EQ(str(after), c.after) << c.line;
    }
}

TEST_F(HTMLOutputConverterTest, ALineNumberFarIntoALongLineIsReadWhole)
{
    std::string folder(200, 'd');
    SString before, after, fileWithPath, fileName, lineNumber;
    SStringList extensions = listOf("c");
    EXPECT_EQ(HTMLOutputConverter::findFileAndLine((folder + "/x.c:123456: y").c_str(), ":z:", before, after,
                                                   fileWithPath, fileName, lineNumber, extensions),
              0);
    EXPECT_EQ(str(lineNumber), "123456");
    EXPECT_EQ(str(fileName), "x.c");
}

TEST_F(HTMLOutputConverterTest, RowsLinkTheFileOncePerPlaceAndShowOtherLinesWhole)
{
    ASSERT_EQ(converter.init("output_avr_test.ini"), 1);
    EXPECT_EQ(rows(""), "");
    EXPECT_EQ(rows("   \r\n\t\n"), "") << "lines of blanks make no row";
    const std::string link3 = "<tr><td class='filename'><a href='tumo:m.c:3'>src/m.c:3</a>\r\n\r\n</td><td>\r\n";
    EXPECT_EQ(rows("src/m.c:3: erst\r\nsrc/m.c:3: dann\nsrc/m.c:4: weiter\n  src/m.c:5: eingerückt\n"),
              link3 + " erst</td></tr>\r\n\r\n"
                      "<tr><td class='filename'>\r\n</td><td>\r\n dann</td></tr>\r\n\r\n"
                      "<tr><td class='filename'><a href='tumo:m.c:4'>src/m.c:4</a>\r\n\r\n</td><td>\r\n weiter</td></tr>\r\n\r\n"
                      "<tr><td colspan=2>  src/m.c:5: eingerückt</td></tr>\r\n");
    EXPECT_EQ(rows("m.c: In Funktion f:"), "<tr><td class='filename'>m.c\r\n</td><td>\r\n In Funktion f:</td></tr>\r\n")
        << "no line number: the bare name";
    EXPECT_EQ(rows("»»Titel=Übersetzen\n»»Ende=gut"), "<tr><th>Übersetzen</th></tr>\r\n\r\n<tr><td>Ende gut</td></tr>\r\n");
    EXPECT_EQ(rows("In file included from a.h:1, from m.c:2:"), "<tr><td>from a.h:1<br>from m.c:2:</td></tr>\r\n");
}

TEST_F(HTMLOutputConverterTest, ToolTextIsShownAsTextAsTheToolWroteIt)
{
    ASSERT_EQ(converter.init("output_avr_test.ini"), 1);
    EXPECT_EQ(rows("m.c:2:9: error: 'a<b' in \"C:\\x\\y.c\" & <script>alert(1)</script>"),
              "<tr><td class='filename'><a href='tumo:m.c:2'>m.c:2</a>\r\n\r\n</td><td>\r\n9: error: &#39;a&lt;b&#39; in "
              "&quot;C:\\x\\y.c&quot; &amp; &lt;script&gt;alert(1)&lt;/script&gt;</td></tr>\r\n");
    HTMLOutputConverter plain;
    EXPECT_EQ(str(plain.makeHtml("it's C:\\avr\r\n\tx<y")), "it&#39;s C:\\avr<br>&nbsp;&nbsp;&nbsp;&nbsp;x&lt;y")
        << "before any schema: plain lines, quotes and backslashes as written";
}

TEST_F(HTMLOutputConverterTest, RulesApplyInOrderToWhatTheRulesBeforeLeft)
{
    ASSERT_EQ(converter.init("output_avr_test.ini"), 1);
    EXPECT_EQ(rows("eins WEG\ngeheim zwei\ndrei anhang\nHÜLLE weg\n"),
              "<tr><td colspan=2>eins NEIN</td></tr>\r\n\r\n"
              "<tr><td colspan=2>drei anhang [+]</td></tr>\r\n\r\n"
              "<tr><td colspan=2><b>HÜLLE weg</b></td></tr>\r\n")
        << "delete drops its line, cover ends the rules for its line";
}

TEST_F(HTMLOutputConverterTest, SchemaNamesFallBackToTheDefaultAndAFailedLoadKeepsTheRules)
{
    EXPECT_EQ(converter.init("output_avr_gibtsnicht.ini"), 1);
    EXPECT_EQ(str(converter.getSchemaFile()), "output_avr_default.ini");
    EXPECT_NE(rows("m.c:1: x").find("href='tumo:m.c:1'"), std::string::npos);
    EXPECT_EQ(converter.init("output_avr_gibtsnicht.ini"), 1) << "the default is loaded again";
    EXPECT_EQ(converter.init("output_avr_default.ini"), 1);

    ASSERT_EQ(converter.init("output_avr_noext.ini"), 1);
    EXPECT_EQ(rows("m.c:1: x"), "<tr><td colspan=2>m.c:1: x</td></tr>\r\n") << "no extensions: no links";

    ASSERT_EQ(converter.init("output_avr_test.ini"), 1);
    TempFolder folder;
    std::filesystem::create_directory(folder / "output_avr_ordner.ini");
    SString missing = (folder / "output_avr_ordner.ini").c_str();
    EXPECT_EQ(converter.init(missing), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("HTMLOutputConverter::init(..): Fehler beim Laden von :\r\n"), std::string::npos);
    EXPECT_EQ(rows("WEG"), "<tr><td colspan=2>NEIN</td></tr>\r\n") << "the rules loaded before stay";
    EXPECT_EQ(converter.init(missing), 1) << "a name once set is never loaded again";
}

// The program's own schemas against the real tools' messages.
TEST_F(HTMLOutputConverterTest, ProgramSchemasLinkTheMessagesOfTheRealTools)
{
    TempFolder folder;
    writeBytes(folder / "fehler.c", "int main(void)\n{\n    int a = 1;\n    return b;\n}\n");
    writeBytes(folder / "fehler.s", ".text\n  ldi r16, 1\n  foo r1\n");
    writeBytes(folder / "fehler.asm", ".include \"m8def.inc\"\n ldi r16, 1\n foo r1\n");
    std::string cd = "cd '" + folder.path + "' && ";
    struct Case {
        const char* schema;
        std::string command;
        const char* link;
    } cases[] = {
        {"output_avr_c.ini", cd + "avr-gcc -mmcu=atmega8 -Wall -c fehler.c -o fehler.o 2>&1", "href='tumo:fehler.c:4'"},
        {"output_avr_s.ini", cd + "avr-as -mmcu=atmega8 fehler.s -o fehler.o 2>&1", "href='tumo:fehler.s:3'"},
        {"output_avr_s.ini", cd + "avra fehler.asm 2>&1", "href='tumo:fehler.asm:3'"},
    };
    for (const Case& c : cases) {
        int status = 0;
        std::string output = commandOutput(c.command, &status);
        EXPECT_NE(status, 0) << c.command;
        ASSERT_EQ(converter.init(c.schema), 1);
        std::string html = str(converter.makeHtml(output.c_str()));
        EXPECT_NE(html.find(c.link), std::string::npos) << output << "\n" << html;
        EXPECT_NE(html.find("class='fehler'"), std::string::npos) << html;
        EXPECT_EQ(html.find("currently ignored"), std::string::npos) << html;
    }
}

}  // namespace
