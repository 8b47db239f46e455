// Schema reading: rule sections, keys, word lists, tip sections and styles.
#include <gtest/gtest.h>

#include "KIV_COLOREDIT_SYNTAX/SceRulList.h"
#include "KIV_COLOREDIT_SYNTAX/SceStyleList.h"
#include "KIV_COLOREDIT_SYNTAX/SceTip.h"
#include "KIV_COLOREDIT_SYNTAX/SceTipList.h"
#include "SchemaFile.h"

namespace {

std::string wordsOf(SceRul& rule)
{
    std::string joined;
    for (int i = 0; i < rule.words.getCount(); ++i)
        joined += std::string(i ? "|" : "") + rule.words.getAt(i).getBuffer();
    return joined;
}

}  // namespace

TEST(SceRulList, SectionsBecomeRulesInFileOrder)
{
    SchemaFile schema(
        "[rulA]\r\nstart=a\r\n[Rul1]\r\nstart=x\r\n[setup]\r\ntabstop=4\r\n[rulB]\r\nstart=b\r\n"
        "[rules]\r\nstart=c\r\n[rulA]\r\nstart=second\r\n");
    SceRulList rules;
    EXPECT_EQ(rules.load(schema.ini), 1);
    ASSERT_EQ(rules.getCount(), 3);
    EXPECT_STREQ(rules.getAt(0).start, "a");
    EXPECT_STREQ(rules.getAt(1).start, "b");
    EXPECT_STREQ(rules.getAt(2).start, "c");
    // A second load replaces the rules.
    SchemaFile other("[rulOnly]\r\nend=x\r\n");
    rules.load(other.ini);
    ASSERT_EQ(rules.getCount(), 1);
    EXPECT_STREQ(rules.getAt(0).end, "x");
}

TEST(SceRulList, KeysOfARuleSection)
{
    SchemaFile schema(
        "[rul1]\r\n"
        "style = keyword\r\n"
        "ignoreCase=1\r\n"
        "ignoreCase=0\r\n"
        "fillToRightScreenBorder=true\r\n"
        "isBrace=1\r\n"
        "=orphan\r\n"
        "no equals here\r\n"
        "start=/*\r\n"
        "end=*/\r\n"
        "knowBackslash=0x1\r\n"
        "isLanguage=1\r\n"
        "isComment=abc\r\n"
        "helpfile=avr.chm\r\n"
        "unknownKey=7\r\n"
        "wordlist=ld,ldi,add\r\n"
        "[rul2]\r\n"
        "wordlist=a,,b\r\n"
        "style=kw\r\n"
        "ignoreWordBoundary=1\r\n");
    SceRulList rules;
    rules.load(schema.ini);
    ASSERT_EQ(rules.getCount(), 2);
    SceRul& first = rules.getAt(0);
    EXPECT_TRUE(first.styleName.isEmpty());
    EXPECT_EQ(first.flags, SceRul::ignoreCaseFlag | SceRul::isBraceFlag);
    EXPECT_STREQ(first.start, "/*");
    EXPECT_STREQ(first.end, "*/");
    EXPECT_EQ(first.knowBackslash, 1);
    EXPECT_EQ(first.isLanguage, 1);
    EXPECT_EQ(first.isComment, 0);
    EXPECT_STREQ(first.helpFile, "avr.chm");
    EXPECT_EQ(wordsOf(first), "add|ld|ldi");
    SceRul& second = rules.getAt(1);
    EXPECT_EQ(wordsOf(second), "|a|b");
    EXPECT_STREQ(second.styleName, "kw");
    EXPECT_EQ(second.flags, SceRul::ignoreWordBoundaryFlag);
}

TEST(SceRulList, TipSectionsSupplyWordsAndTips)
{
    SchemaFile schema(
        "[rulInstr]\r\n"
        "wordlist=section:tipsA,tipsB,,tipsC\r\n"
        "a comment line without equals\r\n"
        "helpfile=avr.chm\r\n"
        "ignoreCase=1\r\n"
        "[rulLater]\r\n"
        "wordlist=section:tipsB\r\n"
        "wordlist=zz,yy\r\n"
        "[tipsA]\r\n"
        "title=lost title\r\n"
        "word=sei\r\n"
        "title=SEI\r\n"
        "text=Set I\\nFlag\r\n"
        "help=sei.htm\r\n"
        "; comment\r\n"
        "\r\n"
        "word=cli\r\n"
        "title=first\r\n"
        "title=CLI\r\n"
        "[tipsB]\r\n"
        "word=nop\r\n"
        "[tipsC]\r\n"
        "word=never\r\n");
    SceRulList rules;
    rules.load(schema.ini);
    ASSERT_EQ(rules.getCount(), 2);
    SceRul& instr = rules.getAt(0);
    EXPECT_EQ(wordsOf(instr), "sei|cli|nop");
    ASSERT_NE(instr.tips, nullptr);
    ASSERT_EQ(instr.tips->getCount(), 3);
    SceTip sei = instr.findTip("SEI");
    EXPECT_STREQ(sei.word, "sei");
    EXPECT_STREQ(sei.title, "SEI");
    EXPECT_STREQ(sei.text, "Set I\r\nFlag");
    EXPECT_STREQ(sei.help, "sei.htm");
    EXPECT_STREQ(instr.findTip("cli").title, "CLI");
    EXPECT_TRUE(instr.findTip("cli").text.isEmpty());
    EXPECT_TRUE(instr.findTip("brk").word.isEmpty());
    // An inline list replaces the words gathered before it; the tips stay.
    SceRul& later = rules.getAt(1);
    EXPECT_EQ(wordsOf(later), "yy|zz");
    ASSERT_NE(later.tips, nullptr);
    EXPECT_EQ(later.tips->getCount(), 1);
    // Without ignoreCase the word is compared exactly; without a help file the topic is dropped.
    EXPECT_TRUE(later.findTip("NOP").word.isEmpty());
    EXPECT_STREQ(later.findTip("nop").word, "nop");
    SchemaFile noHelp("[rulX]\r\nwordlist=section:t\r\n[t]\r\nword=sei\r\nhelp=sei.htm\r\n");
    rules.load(noHelp.ini);
    EXPECT_TRUE(rules.getAt(0).findTip("sei").help.isEmpty());
}

TEST(SceStyleList, StylesAreReadFromTheirSection)
{
    struct Case {
        const char* entry;
        int foreground;
        int background;
    };
    const Case cases[] = {
        {"kw=0,0,255", 0xFF0000, 0x000000},
        {"kw=red|white", 0x000000, 0x000000},
        {"kw=300,0,0|255,255,255", 44, 0xFFFFFF},
        {"kw=0x10,0b11|1,2,3,4", 0x000310, 0x030201},
    };
    for (const Case& c : cases) {
        SchemaFile schema(std::string("[styles]\r\n; comment\r\n") + c.entry + "\r\n");
        SceStyleList styles;
        EXPECT_EQ(styles.load(schema.ini), 1);
        ASSERT_EQ(styles.getCount(), 1) << c.entry;
        SceStyle* style = styles.get("kw", 0);
        EXPECT_EQ(style->foreground, c.foreground) << c.entry;
        EXPECT_EQ(style->background, c.background) << c.entry;
        EXPECT_STREQ(style->name, "kw");
    }
}

TEST(SceStyleList, RepeatedNamesAndMissingNames)
{
    SchemaFile schema("[styles]\r\na=1,1,1|2,2,2\r\nb=3,3,3|4,4,4\r\na = 5,5,5 | 6,6,6\r\n");
    SceStyleList styles;
    styles.load(schema.ini);
    ASSERT_EQ(styles.getCount(), 2);
    EXPECT_STREQ(styles.getKeyAt(0), "a");
    EXPECT_EQ(styles.getValueAt(0).foreground, 0x050505);
    EXPECT_EQ(styles.getValueAt(0).background, 0x060606);
    // A missing name gives the default style, black on white; with create set a stored copy.
    SceStyle* fallback = styles.get("nothing", 0);
    EXPECT_EQ(fallback, &styles.getDefault());
    EXPECT_EQ(fallback->foreground, 0x000000);
    EXPECT_EQ(fallback->background, 0xFFFFFF);
    SceStyle* made = styles.get("nothing", 1);
    EXPECT_NE(made, fallback);
    EXPECT_EQ(styles.getCount(), 3);
    EXPECT_EQ(styles.getValueAt(99).background, 0xFFFFFF);
    EXPECT_TRUE(styles.getKeyAt(-1).isEmpty());
    styles.remove("a");
    EXPECT_EQ(styles.find("a"), -1);
    EXPECT_EQ(styles.find("b"), 0);
}
