// Colouring lines and runs, the thread's flags, schema loading and a race of edits against the thread.
#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "ColouringHelpers.h"
#include "SchemaFile.h"

namespace {

const char* const cSchema =
    "[setup]\r\ntabstop=4\r\n"
    "[styles]\r\nkw=0,0,255|255,255,255\r\ncomment=0,128,0|255,255,255\r\n"
    "[rulComment]\r\nstyle=comment\r\nstart=/*\r\nend=*/\r\nisComment=1\r\n"
    "[rulKeyword]\r\nstyle=kw\r\nwordlist=int,return\r\n";

// A document with the C schema loaded; the thread has ended, so that the tests colour by hand.
struct Document : ::testing::Test {
    SceLineList lines;
    RecordingWatcher watcher;
    SceSyntaxTread colouring;
    SchemaFile schema{cSchema};

    void SetUp() override
    {
        lines.add();
        colouring.setParts(&lines, &watcher);
        SFileIni ini;
        ASSERT_EQ(colouring.loadSchema(schema.path.c_str(), ini), 1);
        ASSERT_EQ(colouring.rules.getCount(), 2);
        ASSERT_TRUE(waitUntilIdle(colouring));
    }

    std::string cells(int row) { return cellsOf(colouring, lines, row); }
    SceRul* comment() { return &colouring.rules.getAt(0); }
};

}  // namespace

TEST_F(Document, ACommentOpenedAndClosedAgainRecoloursTheRun)
{
    setLines(lines, {"int a;", "", "b", "", "", "x", "c", "", "y */ int", "return"});
    colouring.colourFrom(0, -1);
    watcher.take();
    lines.setAt(5, "x /*");
    EXPECT_EQ(colouring.colourFrom(5, 1), 3);
    EXPECT_EQ(cells(5), "..AA");
    EXPECT_EQ(cells(6), "A");
    EXPECT_EQ(cells(8), "AAAA.BBB");
    EXPECT_EQ(cells(9), "BBBBBB");
    // An empty line inside the span carries it through without cells.
    {
        std::lock_guard<std::recursive_mutex> guard(lines.getMutex());
        EXPECT_EQ(lines.getAt(7).startRule, comment());
        EXPECT_EQ(lines.getAt(7).endRule, comment());
        EXPECT_EQ(lines.getAt(7).rules.getCount(), 0);
        EXPECT_EQ(lines.getAt(9).startRule, nullptr);
    }
    EXPECT_EQ(watcher.take(), (std::vector<std::pair<int, int>>{{5, 4}}));
    lines.setAt(5, "x");
    EXPECT_EQ(colouring.colourFrom(5, 1), 3);
    EXPECT_EQ(cells(6), ".");
    EXPECT_EQ(cells(8), ".....BBB");
    // Line 5 only lost characters: its cells stay and the editor repaints it for the edit.
    EXPECT_EQ(watcher.take(), (std::vector<std::pair<int, int>>{{6, 3}}));
}

TEST_F(Document, CellsArePerCharacterAndOnlyChangedLinesRepaint)
{
    setLines(lines, {"ä int ö", "/* ü */ return", "a", "int", "b", "c", "d", "e"});
    colouring.colourFrom(0, -1);
    EXPECT_EQ(cells(0), "..BBB..");
    EXPECT_EQ(cells(1), "AAAAAAA.BBBBBB");
    watcher.take();
    // Lines 3 and 7 change within one run of five: one repaint from 3 to 7.
    lines.setAt(3, "x");
    lines.setAt(7, "int");
    EXPECT_EQ(colouring.colourFrom(3, 5), 0);
    EXPECT_EQ(watcher.take(), (std::vector<std::pair<int, int>>{{3, 5}}));
    // Colouring an unchanged line repaints nothing.
    colouring.colourFrom(2, 1);
    EXPECT_TRUE(watcher.take().empty());
    // A shorter line keeps its old cells past the end; they are not read as its colours.
    lines.setAt(7, "i");
    colouring.colourFrom(7, 1);
    EXPECT_EQ(cells(7), ".");
}

TEST_F(Document, StoppedRequestsOnlyMarkUntilRestart)
{
    setLines(lines, {"int a;", "return"});
    colouring.stop();
    colouring.colourLines(0, -1);
    EXPECT_EQ(colouring.isRunning(), 0);
    EXPECT_EQ(cells(0), "......");
    colouring.restart();
    ASSERT_TRUE(waitUntilIdle(colouring));
    EXPECT_EQ(cells(0), "BBB...");
    EXPECT_EQ(cells(1), "BBBBBB");
    std::lock_guard<std::recursive_mutex> guard(lines.getMutex());
    EXPECT_EQ(lines.getAt(0).dirty, 0);
}

TEST_F(Document, ARequestDuringAPassIsServed)
{
    setLines(lines, {"int", "a", "b", "c", "d", "e", "return"});
    colouring.colourFrom(0, -1);
    lines.setAt(0, "return");
    lines.setAt(5, "int");
    // The repaint of line 5 comes during the pass, after line 0 was passed over.
    bool asked = false;
    watcher.onRepaint = [&] {
        if (!asked) {
            asked = true;
            colouring.colourLines(0, 1);
        }
    };
    colouring.colourLines(5, 1);
    colouring.restart();
    ASSERT_TRUE(waitUntilIdle(colouring));
    EXPECT_TRUE(asked);
    EXPECT_EQ(cells(0), "BBBBBB");
    EXPECT_EQ(cells(5), "BBB");
}

TEST_F(Document, ChangedKeywordsColourEveryLineOnceMore)
{
    setLines(lines, {"main:", "rjmp main", "int"});
    int calls = 0;
    watcher.onKeywords = [&] {
        // The plug-in's rule learns the label once.
        if (calls++ > 0)
            return 0;
        colouring.rules.getAt(1).words.add("main", 0);
        return 1;
    };
    colouring.restart();
    colouring.colourLines(0, -1);
    ASSERT_TRUE(waitUntilIdle(colouring));
    EXPECT_GE(calls, 1);
    EXPECT_EQ(cells(0), "BBBB.");
    EXPECT_EQ(cells(1), ".....BBBB");
}

// The plug-in holds rules of the schema: after a load it is asked for keywords only once the
// editor has handed it the new rules and asks for colouring again.
TEST_F(Document, KeywordsWaitAfterASchemaLoadForTheNextRequest)
{
    setLines(lines, {"main:", "int"});
    colouring.colourLines(0, -1);
    ASSERT_TRUE(waitUntilIdle(colouring));
    std::atomic<int> calls{0};
    watcher.onKeywords = [&] {
        ++calls;
        return 0;
    };
    SFileIni ini;
    ASSERT_EQ(colouring.loadSchema(schema.path.c_str(), ini), 1);
    ASSERT_TRUE(waitUntilIdle(colouring));
    EXPECT_EQ(cells(1), "BBB");
    EXPECT_EQ(calls, 0);
    colouring.colourLines(0, 1);
    ASSERT_TRUE(waitUntilIdle(colouring));
    EXPECT_EQ(calls, 1);
}

// A run the stop flag cuts short leaves its lines marked, so the next pass still colours them.
TEST_F(Document, LinesOfAStoppedRunAreColouredAfterTheRestart)
{
    setLines(lines, {"main:", "rjmp main", "int"});
    watcher.onKeywords = [&] {
        if (colouring.rules.getAt(1).words.find("main") >= 0)
            return 0;
        colouring.rules.getAt(1).words.add("main", 0);
        // Edits begin while the thread goes over every line for the new words.
        colouring.stop();
        return 1;
    };
    colouring.colourLines(0, -1);
    ASSERT_TRUE(waitUntilIdle(colouring));
    EXPECT_EQ(cells(1), ".........");
    colouring.restart();
    ASSERT_TRUE(waitUntilIdle(colouring));
    EXPECT_EQ(cells(0), "BBBB.");
    EXPECT_EQ(cells(1), ".....BBBB");
    // Requests far past the end mark what exists.
    colouring.stop();
    colouring.colourLines(1, 1 << 30);
    std::lock_guard<std::recursive_mutex> guard(lines.getMutex());
    EXPECT_EQ(lines.getAt(0).dirty, 0);
    EXPECT_EQ(lines.getAt(2).dirty, 1);
}

TEST_F(Document, SchemaLoadsReplaceRulesAndReportWhatIsWrong)
{
    setLines(lines, {"/* int */", "int"});
    colouring.colourFrom(0, -1);
    // Held stopped, the loads only mark the lines.
    colouring.stop();
    SFileIni ini;
    // A missing file leaves the schema in force.
    EXPECT_EQ(colouring.loadSchema((schema.folder / "missing.syn").c_str(), ini), 0);
    EXPECT_NE(std::string(colouring.getErrorText()).find("missing.syn"), std::string::npos);
    EXPECT_EQ(colouring.rules.getCount(), 2);
    EXPECT_EQ(cells(1), "BBB");
    EXPECT_EQ(colouring.loadSchema(schema.folder.path.c_str(), ini), 0);
    // A style that [styles] lacks: the rule paints with the default style and the load says so.
    SchemaFile broken("[styles]\r\nkw=1,2,3\r\n[rulA]\r\nstyle=nowhere\r\nwordlist=int\r\n[rulB]\r\nstart=/*\r\n");
    EXPECT_EQ(colouring.loadSchema(broken.path.c_str(), ini), 1);
    EXPECT_EQ(std::string(colouring.getErrorText()),
              "Fehlerhafte Syntaxdatei.\r\nDer Style 'nowhere' ist verwendet und nicht vorhanden.");
    EXPECT_EQ(colouring.rules.getAt(0).style, &colouring.styles.getDefault());
    EXPECT_EQ(colouring.rules.getAt(1).style, &colouring.styles.getDefault());
    // Every line let go of the old rules and waits for colouring.
    for (int row = 0; row < 2; ++row) {
        std::lock_guard<std::recursive_mutex> guard(lines.getMutex());
        EXPECT_EQ(lines.getAt(row).rules.getCount(), 0);
        EXPECT_EQ(lines.getAt(row).endRule, nullptr);
        EXPECT_EQ(lines.getAt(row).dirty, 1);
    }
    colouring.restart();
    ASSERT_TRUE(waitUntilIdle(colouring));
    EXPECT_EQ(cells(0), "BBBBBBBBB");
    EXPECT_EQ(cells(1), "AAA");
    // Rules without styles, and no rules at all, still load.
    SchemaFile bare("[rul1]\r\nwordlist=int\r\n");
    EXPECT_EQ(colouring.loadSchema(bare.path.c_str(), ini), 1);
    EXPECT_TRUE(colouring.getErrorText().isEmpty());
    SchemaFile empty("");
    EXPECT_EQ(colouring.loadSchema(empty.path.c_str(), ini), 1);
    ASSERT_TRUE(waitUntilIdle(colouring));
    EXPECT_EQ(cells(1), "...");
}

// A document's colouring object exists before the editor wires it: it loads and waits.
TEST(SceSyntaxTreadWiring, BeforeTheLinesAreWiredNothingRuns)
{
    SchemaFile schema(cSchema);
    SceSyntaxTread colouring;
    SFileIni ini;
    EXPECT_EQ(colouring.loadSchema(schema.path.c_str(), ini), 1);
    EXPECT_EQ(colouring.rules.getCount(), 2);
    colouring.colourLines(0, -1);
    colouring.restart();
    EXPECT_EQ(colouring.isRunning(), 0);
}

// Counts how the thread reaches the lines: line by line, and by the search over a batch.
struct CountingLines : SceLineList {
    std::atomic<int> colourings{0};
    mutable std::atomic<int> searches{0};
    Colouring getColouring(int index) override
    {
        ++colourings;
        return SceLineList::getColouring(index);
    }
    int findDirty(int first, int end) const override
    {
        ++searches;
        return SceLineList::findDirty(first, end);
    }
};

// A character typed into the middle of a long text: the thread finds the line by asking the
// lines once for each batch of a few thousand, and reaches only that line and its neighbours one
// by one.
TEST(SceSyntaxTreadWork, OneTypedLineCostsASearchPerBatchNotACallPerLine)
{
    SchemaFile schema(cSchema);
    CountingLines lines;
    RecordingWatcher watcher;
    SceSyntaxTread colouring;
    colouring.setParts(&lines, &watcher);
    const int count = 50000, row = count / 2;
    setLines(lines, std::vector<std::string>(count, "int a; /* b */"));
    SFileIni ini;
    ASSERT_EQ(colouring.loadSchema(schema.path.c_str(), ini), 1);
    ASSERT_TRUE(waitUntilIdle(colouring));

    colouring.stop();
    lines.setAt(row, "int ab; /* b */");
    lines.colourings = 0;
    lines.searches = 0;
    colouring.colourLines(row, 1);
    colouring.restart();
    ASSERT_TRUE(waitUntilIdle(colouring));
    EXPECT_EQ(cellsOf(colouring, lines, row), "BBB.....AAAAAAA");
    EXPECT_LE(lines.colourings, 8);
    // Each pass (the request may bring a second) walks the text in batches of a few thousand.
    EXPECT_GE(lines.searches, 1);
    EXPECT_LE(lines.searches, 2 * (count / 1000));
}

// Typing, removing lines and reloading the schema while the thread colours: the end result is
// what a colouring from scratch gives, and no cell points at a rule that is gone.
TEST(SceSyntaxTreadRace, EditsAndSchemaLoadsWhileTheThreadColours)
{
    SchemaFile first(cSchema);
    SchemaFile second("[rulString]\r\nstart=\"\r\nend=\"\r\nknowBackslash=1\r\n[rulComment]\r\nstart=/*\r\nend=*/\r\n"
                      "[rulWord]\r\nwordlist=int,x,return\r\nignoreCase=1\r\n");
    SceLineList lines;
    RecordingWatcher watcher;
    SceSyntaxTread colouring;
    colouring.setParts(&lines, &watcher);
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i)
        texts.push_back(i % 7 == 0 ? "int a; /* open" : i % 11 == 0 ? "close */ return \"s\\\"\"" : "x = y + int;");
    setLines(lines, texts);
    SFileIni ini;
    ASSERT_EQ(colouring.loadSchema(first.path.c_str(), ini), 1);
    std::mt19937 random(11);
    const char typed[] = "/*\" xint";
    for (int step = 0; step < 600; ++step) {
        int row = static_cast<int>(random() % static_cast<unsigned>(lines.getCount()));
        switch (random() % 8) {
        case 0:
            if (lines.getCount() > 20) {
                colouring.stop();
                lines.removeAt(row);
                colouring.colourLines(row, 1);
                colouring.restart();
            }
            break;
        case 1:
            ASSERT_EQ(colouring.loadSchema((step % 2 ? first : second).path.c_str(), ini), 1);
            break;
        default: {
            colouring.stop();
            SString text = lines.getAt(row);
            text.insert(static_cast<int>(random() % static_cast<unsigned>(text.getLength() + 1)),
                        SString(typed[random() % (sizeof typed - 1)]));
            lines.setAt(row, text);
            colouring.colourLines(row, 1);
            colouring.restart();
        }
        }
    }
    ASSERT_TRUE(waitUntilIdle(colouring));
    std::vector<std::string> threaded;
    for (int row = 0; row < lines.getCount(); ++row)
        threaded.push_back(cellsOf(colouring, lines, row));
    colouring.stop();
    lines.forgetRules();
    colouring.restart();
    colouring.colourFrom(0, -1);
    for (int row = 0; row < lines.getCount(); ++row) {
        EXPECT_EQ(threaded[static_cast<size_t>(row)].find('?'), std::string::npos) << row;
        EXPECT_EQ(threaded[static_cast<size_t>(row)], cellsOf(colouring, lines, row)) << row;
    }
}
