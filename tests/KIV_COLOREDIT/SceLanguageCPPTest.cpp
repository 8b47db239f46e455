// The C plug-in: brace matching on coloured braces, the re-indenter and the include and declaration checks.
#include "KIV_COLOREDIT/SceLanguageCPP.h"
#include "PluginFixture.h"

namespace {

const char* const cSchema =
    "[setup]\r\ncommentMarkedBlockString=//\r\nbraceBackColor=255,0,0\r\nbraceMarkAsBlock=0\r\n"
    "[rulLine]\r\nstart=//\r\nisComment=1\r\n"
    "[rulBlock]\r\nstart=/*\r\nend=*/\r\nisComment=1\r\n"
    "[rulString]\r\nstart=\"\r\nend=\"\r\nknowBackslash=1\r\n"
    "[rulKeyword]\r\nwordlist=int,void\r\n"
    "[rulBrace]\r\nwordlist=(,),{,},[,],<,>,:\r\nignoreWordBoundary=1\r\nisBrace=1\r\n";

}  // namespace

struct SceLanguageCPPTest : PluginFixture {
    SceLanguageCPP plugin;
    SceLanguageCPPTest() { load(cSchema, plugin); }

    std::string reindented() { return str(plugin.reindent()); }
};

TEST_F(SceLanguageCPPTest, SetupReadsBraceColours)
{
    ASSERT_NE(nullptr, plugin.braceRule);
    EXPECT_EQ(0x0000FF, data.markedBlock.colour);
    EXPECT_EQ(1, data.markedBlock.twoPointsOnly);
}

TEST_F(SceLanguageCPPTest, MatchesBracesAroundCaret)
{
    show("f(g(x));\nint a[2] = \"(\";\n{\n  b;\n}\nx ? y : z");
    struct Case {
        int row, column, found, startRow, startColumn, endRow, endColumn;
    } cases[] = {
        {0, 7, 1, 0, 1, 0, 6},  // right after the last ")"
        {0, 3, 1, 0, 3, 0, 5},  // on the inner "("
        {4, 0, 1, 2, 0, 4, 0},  // "}" back to "{"
        {1, 5, 1, 1, 5, 1, 7},
        {1, 13, 0, 0, 0, 0, 0}, // "(" inside a string is no brace
        {5, 6, 0, 0, 0, 0, 0},  // ":" has no partner
    };
    for (const auto& c : cases) {
        data.markedBlock.shown = 0;
        cursor.setPosition(c.row, c.column);
        plugin.onCursorMoved();
        EXPECT_EQ(c.found, data.markedBlock.shown) << c.row << "," << c.column;
        if (!c.found)
            continue;
        EXPECT_EQ(c.startRow, data.markedBlock.startRow);
        EXPECT_EQ(c.startColumn, data.markedBlock.startColumn);
        EXPECT_EQ(c.endRow, data.markedBlock.endRow);
        EXPECT_EQ(c.endColumn, data.markedBlock.endColumn);
    }
    show(")x");
    plugin.onCursorMoved();
    EXPECT_EQ(0, data.markedBlock.shown);
}

TEST_F(SceLanguageCPPTest, ReindentsByBracesAndStatements)
{
    struct Case {
        const char* source;
        const char* result;
    } cases[] = {
        {"if (a) {\nx = 1;\n}", "if (a) \r\n{\r\n\tx = 1;\r\n}\r\n"},
        {"int a[] = {1, 2};\nb;", "int a[] = {1, 2};\r\nb;\r\n"},
        {"if (a)\nx = 1;\nelse\ny = 2;", "if (a)\r\n\tx = 1;\r\nelse\r\n\ty = 2;\r\n"},
        {"case 1:\nx;", "case 1:\r\nx;\r\n"},
        {"a;\n\n\n\nb;", "a;\r\n\r\nb;\r\n"},
        {"{   \nx;\n}", "{\r\n\t\r\n\tx;\r\n}\r\n"},
        {"#define X {\nf(\"}\"); // }", "#define X {\r\nf(\"}\"); // }\r\n"},
    };
    for (const auto& c : cases) {
        show(c.source);
        EXPECT_EQ(c.result, reindented()) << c.source;
    }
}

TEST_F(SceLanguageCPPTest, FormatReplacesTextAsOneUndoStep)
{
    show("void f() {\nreturn;\n}\n");
    cursor.setPosition(1, 3);
    EXPECT_EQ(3, plugin.formatSource(1));
    EXPECT_EQ("void f() {\nreturn;\n}\n", text());
    EXPECT_EQ(3, plugin.formatSource(0));
    EXPECT_EQ("void f() \n{\n\treturn;\n}\n", text());
    EXPECT_EQ(1, cursor.row);
    waitForColouring();
    EXPECT_EQ(0, plugin.formatSource(1));
    data.undoList.undo();
    EXPECT_EQ("void f() {\nreturn;\n}\n", text());
}

TEST_F(SceLanguageCPPTest, IncludeCheckFindsHeadersLiterally)
{
    show("// Kopf\n#include \"avr/io.h\"\n#include <util/delay.h>\nint main;");
    SString headers = "avr/io.h\r\nstdio.h\r\n";
    EXPECT_EQ(3, plugin.checkIncludeHeader(headers));
    EXPECT_STREQ("#include\t<stdio.h>", headers.getBuffer());

    show("#include <avrXio.h>\nint main;");
    headers = "avr.io.h";  // a dot is no wildcard
    EXPECT_EQ(1, plugin.checkIncludeHeader(headers));
    EXPECT_STREQ("#include\t<avr.io.h>", headers.getBuffer());
}

TEST_F(SceLanguageCPPTest, DeclarationCheckMatchesLiterally)
{
    show("/* Kopf */\nint x2;\nvoid f(void);\n// int y[3];");
    SString lines = "int x[2];\r\nvoid f(void);\r\nint y[3];";
    EXPECT_EQ(1, plugin.checkDeclarations(lines));
    EXPECT_STREQ("int x[2];\r\nint y[3];", lines.getBuffer());
}
