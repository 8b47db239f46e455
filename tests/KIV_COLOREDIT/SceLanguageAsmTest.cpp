// The assembler plug-in: column formatter, labels from the coloured text, tips, jumps, arrow and declaration check.
#include "KIV_COLOREDIT/SceLanguageAsm.h"
#include "PluginFixture.h"

namespace {

const char* const asmSchema =
    "[setup]\r\ncommentMarkedBlockString=;\r\n"
    "[styles]\r\nlabel=0,0,255|255,255,255\r\n"
    "[rulComment]\r\nstart=;\r\nisComment=1\r\n"
    "[rulLabel]\r\nstyle=label\r\nisLanguage=1\r\nwordlist=keinLabel\r\n"
    "[rulDirective]\r\nwordlist=.include,.def,.equ\r\n";

}  // namespace

struct SceLanguageAsmTest : PluginFixture {
    SceLanguageAsm plugin;
    SceLanguageAsmTest() { load(asmSchema, plugin); }
};

TEST(SceLanguageAsm, FormatsLinesIntoColumns)
{
    struct Case {
        const char* line;
        const char* formatted;
    } cases[] = {
        {"loop:  ldi  r16 , 5   ;init", "loop:\tldi\tr16,5\t;init"},
        {"  nop", "\tnop"},
        {"loop:", "loop:"},
        {".equ  X = 5 ; c", ".equ\tX = 5 ; c"},
        {"\t; comment", "\t; comment"},
        {"   ; comment", "; comment"},
        {"    ", ""},
        {"ldi r16, ' '", "\tldi\tr16,' '"},
        {"ldi r16, 'ä' ; x", "\tldi\tr16,'ä'\t; x"},
        {"  \xC2\xAB rest  of  line", "\t\xC2\xAB rest  of  line"},
        {"text: .db \"a b; c\" , 0 ; note", "text:\t.db\t\"a b; c\",0\t; note"},
        {"  .db \"x  y\"", ".db\t\"x  y\""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.formatted, SceLanguageAsm::formatLine(c.line).getBuffer()) << c.line;
}

TEST_F(SceLanguageAsmTest, FormattingRunIsOneUndoStep)
{
    std::string source = "start: nop\n";
    for (int i = 0; i < 40; ++i)
        source += " ldi  r16 , " + std::to_string(i) + "\n";
    show(source);
    cursor.setPosition(3, 2);
    EXPECT_EQ(41, plugin.formatSource(1));
    EXPECT_EQ(source, text());
    EXPECT_EQ(41, plugin.formatSource(0));
    EXPECT_EQ(0, plugin.formatSource(1));
    EXPECT_EQ("start:\tnop", str(data.lines.getAt(0)));
    data.undoList.undo();
    EXPECT_EQ(source, text());
    EXPECT_EQ(3, cursor.row);
}

TEST_F(SceLanguageAsmTest, CollectsLabelsAndGivesTips)
{
    show("first: nop\n"
         ";--- Hauptschleife\n"
         "; zählt hoch\n"
         "loop: ; weiter\n"
         "  rjmp loop\n"
         "loop: nop\n"
         "  rjmp first");
    ASSERT_EQ(4, plugin.labelRule->words.getCount());
    EXPECT_STREQ("loop:", plugin.labelRule->words.getAt(0).getBuffer());
    EXPECT_STREQ("loop", plugin.labelRule->words.getAt(1).getBuffer());
    EXPECT_EQ(3, plugin.findLabelLine("loop"));
    EXPECT_EQ(-1, plugin.findLabelLine("first"));  // on the first line: never collected

    SceTip tip = plugin.getTip("loop", 4, 8);
    EXPECT_STREQ("loop", tip.title.getBuffer());
    EXPECT_STREQ("Hauptschleife\r\nzählt hoch\r\n weiter\r\n\r\nZeile: 4 (Strg+Klick zum hinspringen)", tip.text.getBuffer());
    EXPECT_TRUE(plugin.getTip("first", 6, 8).word.isEmpty());
    EXPECT_EQ(0, plugin.updateKeywords());
}

TEST_F(SceLanguageAsmTest, HoverShowsArrowAndControlClickJumps)
{
    show("\nloop: nop\n  nop\n  rjmp loop");
    // Row 3, the 'l' of loop at column 7: x in the character's cell, y inside the row.
    int x = data.gutterWidth + 7 * 10 + 3;
    int y = 3 * 20 + 5;
    plugin.onMouseMove(0, x, y);
    EXPECT_EQ(sceCursorHand, view.mouseCursor);
    ASSERT_EQ(1, data.arrow.shown);
    EXPECT_EQ(70, data.arrow.source.x);
    EXPECT_EQ(-60, data.arrow.source.y);
    EXPECT_EQ(0, data.arrow.target.x);
    EXPECT_EQ(-40, data.arrow.target.y);  // the upper end moved to its line's bottom

    plugin.onMouseMove(0, data.gutterWidth + 2, y);
    EXPECT_EQ(sceCursorIBeam, view.mouseCursor);
    EXPECT_EQ(0, data.arrow.shown);

    EXPECT_EQ(0, plugin.onLButtonUp(0, x, y));
    EXPECT_EQ(1, plugin.onLButtonUp(sceMouseControl, x, y));
    EXPECT_EQ(1, view.highlighted);
}

TEST_F(SceLanguageAsmTest, ContextMenuGoesToLabelOrComplains)
{
    show("\nloop: nop\n  rjmp loop\n  rjmp loop");
    SceRul* rule = data.lines.getAt(2).rules.getRulAt(7);
    ASSERT_EQ(plugin.labelRule, rule);
    FakeMenu menu;
    plugin.addContextMenuItems(&menu, 2, 7, rule);
    ASSERT_EQ(3u, menu.items.size());
    EXPECT_EQ("Gehe zur Marke loop\tStrg+Klick", menu.items[2].text);
    EXPECT_EQ(sceMenuEnabled, menu.items[2].state);
    plugin.onContextMenuCommand(sceMenuGotoLabel, 2, 7, rule);
    EXPECT_EQ(1, view.highlighted);

    FakeMenu grey;
    plugin.addContextMenuItems(&grey, 2, 2, nullptr);
    EXPECT_EQ("Gehe zur Marke \tStrg+Klick", grey.items[2].text);
    EXPECT_EQ(sceMenuGrayed, grey.items[2].state);
    plugin.onContextMenuCommand(sceMenuGotoLabel, 2, 2, nullptr);
    ASSERT_EQ(1u, view.boxes.size());
    EXPECT_EQ("Die Marke 'rjmp' konnte nicht gefunden werden.|Gehe zu Marke|48", view.boxes[0]);
}

TEST_F(SceLanguageAsmTest, DeclarationCheckMatchesLiterallyAfterIncludes)
{
    show("; Kopf\n; Kommentar\n.include \"m8def.inc\"\n.include \"x.inc\"\n.def temp = r16\nmain: nop");
    SString lines = ".def temp = r16\r\n.def t2 = r(17)\r\n.equ a = 1+2\r\n";
    EXPECT_EQ(4, plugin.checkDeclarations(lines));
    EXPECT_STREQ(".def t2 = r(17)\r\n.equ a = 1+2", lines.getBuffer());

    show("; Kopf\n\n.equ a = 112\nmain: nop");
    lines = ".equ a = 1+2";  // as a pattern it would match "112"
    EXPECT_EQ(1, plugin.checkDeclarations(lines));
    EXPECT_STREQ(".equ a = 1+2", lines.getBuffer());
}

TEST_F(SceLanguageAsmTest, ReloadedSchemaGetsTheSameLabelsAgain)
{
    const char* source = "\nloop: nop\n  rjmp loop";
    show(source);
    ASSERT_EQ(plugin.labelRule, data.lines.getAt(2).rules.getRulAt(7));
    // A language switch and back: a new plug-in and the schema loaded afresh.
    SceLanguageAsm again;
    load(asmSchema, again);
    show(source);
    EXPECT_EQ(again.labelRule, data.lines.getAt(2).rules.getRulAt(7));
    EXPECT_EQ(1, again.findLabelLine("loop"));
}

TEST_F(SceLanguageAsmTest, EditsAndReloadsWhileLabelsAreCollected)
{
    std::string source;
    for (int i = 0; i < 300; ++i)
        source += "l" + std::to_string(i) + ": rjmp l" + std::to_string((i * 7) % 300) + " ; c\n";
    show(source);
    for (int step = 0; step < 300; ++step) {
        int row = (step * 13) % data.lines.getCount();
        switch (step % 4) {
        case 0:
            data.undoList.record(row, 1, 1, 1);
            data.lines.setAt(row, ("x" + std::to_string(step) + ": nop").c_str());
            break;
        case 1:
            data.lines.removeAt(row);
            break;
        case 2:
            data.lines.insertAt(row, ("n" + std::to_string(step) + ":").c_str());
            break;
        default:
            data.undoList.undo();
            break;
        }
        data.syntaxThread.colourLines(row, 2);
        if (step % 60 == 59) {
            SFileIni ini;
            ASSERT_EQ(1, data.syntaxThread.loadSchema(schema.c_str(), ini));
            plugin.loadSetup(schema.c_str());
        }
    }
    waitForColouring();
    // Once the thread has ended, every label definition carries the label rule.
    data.syntaxThread.colourLines(0, -1);
    waitForColouring();
    for (int row = 1; row < data.lines.getCount(); ++row) {
        const SceLine& line = data.lines.getAt(row);
        if (line.find(':') > 0 && line.getAt(0) != ';') {
            EXPECT_EQ(plugin.labelRule, line.rules.getRulAt(0)) << row << ": " << line.getBuffer();
        }
    }
}

TEST_F(SceLanguageAsmTest, CollectionAfterSchemaLoadUsesTheNewRule)
{
    show("\nloop: nop\n  rjmp loop");
    data.syntaxThread.stop();
    waitForColouring();
    // The colouring thread may collect labels before the editor hands the new schema to the plug-in.
    SFileIni ini;
    ASSERT_EQ(1, data.syntaxThread.loadSchema(schema.c_str(), ini));
    SceRul* current = &data.syntaxThread.rules.getAt(1);
    ASSERT_EQ(1, current->isLanguage);
    std::lock_guard<std::recursive_mutex> guard(data.lines.getMutex());
    EXPECT_EQ(1, plugin.updateKeywords());
    EXPECT_EQ(current, plugin.labelRule);
    ASSERT_EQ(2, current->words.getCount());
    EXPECT_STREQ("loop:", current->words.getAt(0).getBuffer());
    EXPECT_EQ(0, plugin.updateKeywords());
}

TEST_F(SceLanguageAsmTest, TextWithoutLabelsKeepsSchemaWords)
{
    show("  nop\n  ret");
    ASSERT_EQ(1, plugin.labelRule->words.getCount());
    EXPECT_STREQ("keinLabel", plugin.labelRule->words.getAt(0).getBuffer());
    show("\nx: nop");
    EXPECT_EQ(2, plugin.labelRule->words.getCount());
    show("  nop");  // the labels are gone: so are their words
    EXPECT_EQ(0, plugin.labelRule->words.getCount());
}
