// Regular expressions: pattern texts and options, searches, replacements and their error boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIV_UTIL/SRegExp.h"
#include "platform/MessageBox.h"

namespace {

// Collects the boxes a test makes instead of showing them.
class SRegExpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMessageBoxPresenter([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
    }
    void TearDown() override { setMessageBoxPresenter(nullptr); }

    void expectOneErrorBox(const std::string& text)
    {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].caption, "Fehler !");
        EXPECT_EQ(boxes[0].type, MB_ICONERROR);
        boxes.clear();
    }

    static std::vector<std::string> items(SStringList& list)
    {
        std::vector<std::string> result;
        for (int i = 0; i < list.getCount(); ++i)
            result.emplace_back(list.getAt(i).getBuffer());
        return result;
    }

    std::vector<MessageBoxRequest> boxes;
    SRegExp re;
};

using Strings = std::vector<std::string>;

TEST_F(SRegExpTest, PatternTextsAndOptionLetters)
{
    struct Case {
        const char* pattern;
        const char* subject;
        int found;
    } cases[] = {
        {"%ab%i", "xAB", 1},
        {"%ab%", "xAB", -1},
        {"/ab/", "xab", 1},
        {"%a %b%x", "a%b", 0},
        {"%a%b%", "a%b", 0},
        {"%b%A", "ab", -1},
        {"%a%A", "ab", 0},
        {"%a$%D", "a\n", -1},
        {"%a$%", "a\n", 0},
        {"%^b%m", "a\nb", 2},
        {"%^b%", "a\nb", -1},
        {"%a.b%s", "a\nb", 0},
        {"%a.b%", "a\nb", -1},
        {"%a b%x", "ab", 0},
        {"%Gr.ße%", "Größe", 0},
        {"%[äöü]%", "Größe", 2},
        {"%ÄR%i", "xärger", 1},
        {"%ö\\w%", "Größe", -1},
        {"%ö\\w%u", "Größe", 2},
        {"%b%", "a\xff\xfe b", 4},
        {"%b%gq", "ab", 1},
        {"%a\\q%", "xaq", 1},
        {"%\\m\\d%i", "M7", 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(re.setPattern(c.pattern)) << c.pattern;
        EXPECT_EQ(re.findOne(c.subject, 0), c.found) << c.pattern << " in " << c.subject;
    }
    EXPECT_TRUE(boxes.empty());

    // With X an unknown escape is an error; without it, it stands for its letter (above).
    EXPECT_EQ(re.setPattern("%a\\q%X"), 0);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(SRegExpTest, UngreedyAndUnicodeWordsInFindAll)
{
    SStringList found;
    EXPECT_EQ(re.findAll("aaa", "%a+%U", found), 3);
    EXPECT_EQ(items(found), (Strings{"a", "a", "a"}));

    SStringList words;
    EXPECT_EQ(re.findAll("Größe über", "%\\w+%u", words), 2);
    EXPECT_EQ(items(words), (Strings{"Größe", "über"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SRegExpTest, FindOneFromAnOffset)
{
    ASSERT_TRUE(re.setPattern("%b%"));
    EXPECT_EQ(re.findOne("abcb", 0), 1);
    EXPECT_EQ(re.findOne("abcb", 2), 3);
    EXPECT_EQ(re.findOne("abcb", 4), -1);
    // An offset inside a character searches from the next one.
    EXPECT_EQ(re.findOne("öb", 1), 2);
    EXPECT_EQ(re.findOne("xyz", "%y%", 0), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SRegExpTest, FindAllAppendsMatchesAndGroups)
{
    SStringList results;
    results.add("alt", 0);
    EXPECT_EQ(re.findAll("1a2b", "%(\\d)(\\w)%", results), 2);
    EXPECT_EQ(items(results), (Strings{"alt", "1a", "1", "a", "2b", "2", "b"}));

    SStringList none;
    EXPECT_EQ(re.findAll("abc", "%\\d%", none), 0);
    EXPECT_EQ(none.getCount(), 0);

    // A trailing group that did not take part adds nothing; one in the middle adds an empty text.
    SStringList groups;
    EXPECT_EQ(re.findAll("a b", "%(a)?(b)?%", groups), 4);
    EXPECT_EQ(items(groups), (Strings{"a", "a", "", "b", "", "b", ""}));

    SStringList directives;
    const char* source = "x\n; Sprache: C (gnu)\n// Language = asm\n";
    EXPECT_EQ(re.findAll(source, "%\\n\\s*(;|\\/\\/)\\W*?(?:Language|Sprache)\\s*[:=]\\s*(\\w*)\\s*(?:\\((\\w*)\\)){0,1}%i",
                         directives), 2);
    EXPECT_EQ(items(directives), (Strings{"\n; Sprache: C (gnu)", ";", "C", "gnu", "\n// Language = asm\n", "//", "asm"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SRegExpTest, FindAllGoesOnBehindEmptyMatches)
{
    SStringList results;
    EXPECT_EQ(re.findAll("a1b22", "%\\d*%", results), 5);
    EXPECT_EQ(items(results), (Strings{"", "1", "", "22", ""}));

    SStringList umlauts;
    EXPECT_EQ(re.findAll("äxä", "%x*%", umlauts), 4);
    EXPECT_EQ(items(umlauts), (Strings{"", "x", "", ""}));
    EXPECT_TRUE(boxes.empty());
}

// A search from match to match reads a long text once. Checked whole from each match on, the
// rest of this 10 MB text would be read 40,000 times (200 GB), far past the suite's time limit.
TEST_F(SRegExpTest, FindAllReadsALongTextOnce)
{
    const std::string unit = "\xC3\xA4" + std::string(247, ' ') + "1";
    std::string units;
    for (int i = 0; i < 40000; ++i)
        units += unit;
    SStringList digits;
    EXPECT_EQ(re.findAll(SString::fromBytes(units.data(), static_cast<int>(units.size())), "%\\d%", digits), 40000);
    EXPECT_STREQ(digits.getAt(39999).getBuffer(), "1");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SRegExpTest, Replace)
{
    struct Case {
        const char* subject;
        const char* pattern;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"x a=b y", "%(\\w+)=(\\w+)%", "{{2}}-{{1}}", "x b-a y"},
        {"aaa", "%^a%", "b", "bbb"},
        {"ab ab", "%(a)(b)%", "[{{0}}|{{01}}|{{3}}|{{1}]", "[ab|{{01}}|{{3}}|{{1}] [ab|{{01}}|{{3}}|{{1}]"},
        {"abc", "%x*%", "-", "abc"},
        {"Größe", "%ö%", "oe", "Groeße"},
        {"[a] b;", "/\\[.*\\]\\s?;?/", "", "b;"},
        // Group texts go in as they are, even when they look like a placeholder.
        {"{{2}}=v", "%(\\S+)=(\\w+)%", "{{1}}|{{2}}", "{{2}}|v"},
        {"k={{0}}", "%(\\w)=(.*)%", "{{2}}{{1}}", "{{0}}k"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(re.replace(c.subject, c.pattern, c.replacement).getBuffer(), c.result) << c.pattern;
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SRegExpTest, SubjectsAndResultsAreTakenAsBytes)
{
    // A subject that begins with the localisation marker is searched as it is, and so are
    // its results; a NUL byte hides nothing after it.
    SString marked = SString::fromBytes("\xC2\xB3\xC2\xB3k\xC2\xB3\xC2\xB3Vorgabe x=1", 20);
    EXPECT_EQ(re.findOne(marked, "%x=(\\d)%", 0), 17);
    SStringList groups;
    EXPECT_EQ(re.getGroups(groups), 2);
    EXPECT_EQ(items(groups), (Strings{"x=1", "1"}));
    SStringList all;
    EXPECT_EQ(re.findAll(marked, "%^\\S+%", all), 1);
    EXPECT_EQ(std::string(all.getAt(0).getBuffer(), all.getAt(0).getLength()), "\xC2\xB3\xC2\xB3k\xC2\xB3\xC2\xB3Vorgabe");

    SString withNul = SString::fromBytes("a1\0b2", 5);
    SStringList digits;
    EXPECT_EQ(re.findAll(withNul, "%\\d%", digits), 2);
    EXPECT_EQ(items(digits), (Strings{"1", "2"}));
    SString replaced = re.replace(withNul, "%\\d%", "#");
    EXPECT_EQ(std::string(replaced.getBuffer(), replaced.getLength()), std::string("a#\0b#", 5));

    // Stray bytes never match, and the search goes on behind them.
    SString stray = SString::fromBytes("1\xff 2\xC3", 5);
    SStringList strayDigits;
    EXPECT_EQ(re.findAll(stray, "%\\d%", strayDigits), 2);
    SString strayReplaced = re.replace(stray, "%\\d|.%", "#");
    EXPECT_EQ(std::string(strayReplaced.getBuffer(), strayReplaced.getLength()), "#\xff##\xC3");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SRegExpTest, GetGroupsOfTheLastMatch)
{
    ASSERT_TRUE(re.setPattern("/Device signature = 0x1[eE]([0-9a-f]{4})/i"));
    EXPECT_EQ(re.findOne("avrdude: Device signature = 0x1e950f (probably m328p)", 0), 9);
    SStringList groups;
    EXPECT_EQ(re.getGroups(groups), 2);
    EXPECT_EQ(items(groups), (Strings{"Device signature = 0x1e950f", "950f"}));

    EXPECT_EQ(re.findOne("nichts", 0), -1);
    SStringList none;
    EXPECT_EQ(re.getGroups(none), 0);
    EXPECT_EQ(none.getCount(), 0);
}

TEST_F(SRegExpTest, CompileErrorLeavesNoPattern)
{
    ASSERT_TRUE(re.setPattern("%a%"));
    EXPECT_EQ(re.setPattern("%(a%i"), 0);
    expectOneErrorBox("Fehlerhafte Syntax im regulären Ausdruck:\r\n(a\r\n Modifier: i\r\n an Offset: 2\r\n"
                      "Fehler: missing closing parenthesis");

    EXPECT_EQ(re.findOne("a", 0), 0);
    expectOneErrorBox("Fehler: SRegExp::findOne() wurde ohne regulären Ausdruck aufgerufen und es lag keiner vor.");
    SStringList results;
    EXPECT_EQ(re.findAll("a", results), 0);
    expectOneErrorBox("Fehler: SRegExp::findAll() wurde ohne regulären Ausdruck aufgerufen und es lag keiner vor.");
    EXPECT_STREQ(re.replace("a", "b").getBuffer(), "a");
    expectOneErrorBox("Fehler: SRegExp::replace() wurde ohne regulären Ausdruck aufgerufen und es lag keiner vor.");

    EXPECT_EQ(re.findOne("a", "%(%", 0), -1);
    EXPECT_EQ(re.findAll("a", "%(%", results), 0);
    EXPECT_TRUE(re.replace("a", "%(%", "b").isEmpty());
    EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(SRegExpTest, MatchErrorsAreShown)
{
    // A runaway pattern stops at the library's match limit instead of hanging.
    EXPECT_EQ(re.findOne(std::string(40, 'a').append("b").c_str(), "%(a+)+$%", 0), -1);
    expectOneErrorBox("Fehler (-47)bei SString::match()");

    std::string pattern = "%";
    for (int i = 0; i < 1700; ++i)
        pattern += "(a)";
    pattern += "%";
    SStringList results;
    EXPECT_EQ(re.findAll(std::string(1700, 'a').c_str(), pattern.c_str(), results), 1);
    expectOneErrorBox("Fehler: Zuviel Ergebnisse, es ist nur Platz für 1.665 Elemente");
    EXPECT_EQ(results.getCount(), SRegExp::maxPairs);
}

}  // namespace
