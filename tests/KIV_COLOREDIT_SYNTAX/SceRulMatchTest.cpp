// Rule matching at a position: words with their boundaries and case, spans with their ends.
#include <gtest/gtest.h>

#include "KIV_COLOREDIT_SYNTAX/SceRulList.h"
#include "SchemaFile.h"

namespace {

struct MatchCase {
    const char* schema;
    const char* text;
    int pos;
    int rule;  // index of the rule expected, -1 for none
    int length;
};

const char* const instructions = "[rulInstr]\r\nwordlist=ld,ldi\r\n";
const char* const instructionsInside = "[rulInstr]\r\nwordlist=ld,ldi\r\nignoreWordBoundary=1\r\n";
const char* const caseBlind = "[rulInstr]\r\nwordlist=LDI\r\nignoreCase=1\r\n";
const char* const comment = "[rulComment]\r\nstart=/*\r\nend=*/\r\n";
const char* const lineComment = "[rulLine]\r\nstart=//\r\n";
const char* const string = "[rulString]\r\nstart=\"\r\nend=\"\r\nknowBackslash=1\r\n";
const char* const twoRules = "[rulShort]\r\nwordlist=a\r\nignoreWordBoundary=1\r\n[rulLong]\r\nstart=ab\r\n";
const char* const wordsAndStart = "[rulBoth]\r\nwordlist=x\r\nstart=/*\r\n";

const MatchCase cases[] = {
    // ld fails its boundary inside ldi, ldi matches.
    {instructions, "ldi r16", 0, 0, 3},
    {instructions, "ld r16", 0, 0, 2},
    {instructions, "ldd r16", 0, -1, 0},
    // Without the boundary ld takes the first two letters.
    {instructionsInside, "ldi r16", 0, 0, 2},
    {instructionsInside, "xldi", 1, 0, 2},
    // Before the word: letter, digit and "_" bound it; ".", blank and an umlaut do not.
    {instructions, "xld", 1, -1, 0},
    {instructions, "1ld", 1, -1, 0},
    {instructions, "_ld", 1, -1, 0},
    {instructions, ".ld", 1, 0, 2},
    {instructions, " ld", 1, 0, 2},
    {"[rulInstr]\r\nwordlist=ld\r\n", "\xc3\xa4ld\xc3\xa4", 2, 0, 2},
    {caseBlind, "Ldi r16", 0, 0, 3},
    {caseBlind, "ld", 0, -1, 0},
    {comment, "a /* b */ c", 2, 0, 7},
    {comment, "/* open", 0, 0, 8},
    {comment, "/*/", 0, 0, 4},
    {comment, "x /", 2, -1, 0},
    {lineComment, "// rest", 0, 0, 7},
    {string, "\"a\\\"b\" c", 0, 0, 6},
    {string, "\"abc\\", 0, 0, 6},
    // The rule whose section stands first wins, even when the other covers more.
    {twoRules, "ab", 0, 0, 1},
    // Words make a word rule whatever start says.
    {wordsAndStart, "/* x", 0, -1, 0},
    {wordsAndStart, "x", 0, 0, 1},
};

}  // namespace

TEST(SceRulMatch, FirstRuleThatMatchesAtAPosition)
{
    for (const MatchCase& c : cases) {
        SchemaFile schema(c.schema);
        SceRulList rules;
        rules.load(schema.ini);
        int length = -7;
        SceRul* found = rules.match(nullptr, c.text, c.pos, &length);
        SceRul* expected = c.rule < 0 ? nullptr : &rules.getAt(c.rule);
        EXPECT_EQ(found, expected) << c.schema << " at " << c.pos << " of " << c.text;
        EXPECT_EQ(length, c.length) << c.schema << " at " << c.pos << " of " << c.text;
    }
}

TEST(SceRulMatch, AnOpenSpanContinuesOnlyItself)
{
    SchemaFile schema("[rulWord]\r\nwordlist=end\r\n[rulComment]\r\nstart=/*\r\nend=*/\r\n[rulOther]\r\nstart=\"\r\n");
    SceRulList rules;
    rules.load(schema.ini);
    SceRul* comment = &rules.getAt(1);
    int length = 0;
    // Inside the span the start text is not needed and the words do not count.
    EXPECT_EQ(rules.match(comment, "end */ x", 0, &length), comment);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(rules.match(comment, "still open", 0, &length), comment);
    EXPECT_EQ(length, 11);
    EXPECT_EQ(rules.getAt(2).match(comment, "\"x", 0, &length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST(SceRulMatch, WordsChangedAfterTheLoadAreFound)
{
    SchemaFile schema("[rulLabel]\r\nisLanguage=1\r\nwordlist=loop\r\n");
    SceRulList rules;
    rules.load(schema.ini);
    SceRul& labels = rules.getAt(0);
    labels.words.removeAll();
    labels.words.add("main", 0);
    labels.words.add("again", 0);
    labels.indexWords();
    int length = 0;
    EXPECT_EQ(rules.match(nullptr, "rjmp again", 5, &length), &labels);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(rules.match(nullptr, "loop", 0, &length), nullptr);
}

TEST(SceRulMatch, StartAndEndTextsAreComparedOverTheirWholeLength)
{
    SceRul rule;
    // A NUL inside the start text is one more byte to compare, never the end of the comparison.
    rule.start = SString::fromBytes("ab\0c", 4);
    rule.end = SString::fromBytes("*\0", 2);
    int length = -1;
    EXPECT_EQ(rule.match(nullptr, "ab", 0, &length), nullptr);
    EXPECT_EQ(length, 0);
    // An end text cut short by the line end leaves the span open.
    EXPECT_EQ(rule.match(&rule, "x*", 0, &length), &rule);
    EXPECT_EQ(length, 3);
}
