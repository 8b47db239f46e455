// Tests of the text string: storage and sizing, search, pieces, editing and case.
#include "KIV_UTIL/SString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string text(const SString& s)
{
    return std::string(s.getBuffer(), s.getLength());
}

TEST(SStringStorage, SizingFollowsTheAssignmentWindow)
{
    SString s;
    EXPECT_EQ(s.getCapacity(), 10);
    EXPECT_EQ(s.getLength(), 0);
    EXPECT_STREQ(s.getBuffer(), "");
    EXPECT_EQ(s.getBufferOrNull(), nullptr);

    // Kept while the capacity lies in length + 3 .. length + 10, else length + 100.
    s = "12345";
    EXPECT_EQ(s.getCapacity(), 10);
    s = "123456789012";
    EXPECT_EQ(s.getCapacity(), 112);
    s = "abcde";
    EXPECT_EQ(s.getCapacity(), 105);
    EXPECT_EQ(text(s), "abcde");
    s = std::string(100, 'x').c_str();
    EXPECT_EQ(s.getCapacity(), 105);
    EXPECT_EQ(s.getLength(), 100);
    s = std::string(103, 'y').c_str();
    EXPECT_EQ(s.getCapacity(), 203);
    EXPECT_EQ(s.getBuffer()[103], 0);
}

TEST(SStringStorage, SingleBytesAndNumbers)
{
    SString zero('\0');
    EXPECT_EQ(zero.getLength(), 1);
    EXPECT_EQ(zero.getCapacity(), 2);
    EXPECT_EQ(std::strlen(zero.getBuffer()), 0u);

    SString s("Hallo");
    s = 'q';
    EXPECT_EQ(text(s), "q");
    EXPECT_EQ(s.getBufferOrNull(), s.getBuffer());
    s = -42;
    EXPECT_EQ(text(s), "-42");
    s = 0.1;
    EXPECT_EQ(text(s), "0.1");
    s = 1.0 / 3.0;
    EXPECT_EQ(text(s), "0.3333333333");
}

TEST(SStringStorage, AssignmentFromItselfOrItsOwnBuffer)
{
    SString s("Hallo Welt");
    s = s;
    EXPECT_EQ(text(s), "Hallo Welt");
    SString copy(s);
    EXPECT_EQ(text(copy), "Hallo Welt");
    s = s.getBuffer() + 6;
    EXPECT_EQ(text(s), "Welt");
    s.append(s);
    EXPECT_EQ(text(s), "WeltWelt");
    s.insert(4, s);
    EXPECT_EQ(text(s), "WeltWeltWeltWelt");
}

TEST(SStringStorage, ByteAccessOutsideTheTextGivesZero)
{
    SString s("a\xC3\xA4");
    EXPECT_EQ(s.getAt(-1), 0);
    EXPECT_EQ(s.getAt(3), 0);
    EXPECT_EQ(s.getAt(1), 0xC3);
    EXPECT_EQ(s[1], 0xC3);
    EXPECT_EQ(s.charAt(1), -61);
    EXPECT_EQ(s.setAt(3, 'a'), 0);
    EXPECT_EQ(text(s), "a\xC3\xA4");
    EXPECT_EQ(s.setAt(0, 'b'), 1);
    EXPECT_EQ(text(s), "b\xC3\xA4");
}

TEST(SStringStorage, WideCopyIsDecodedAndNotKeptInStep)
{
    SString s("Größe €");
    wchar_t* wide = s.toWide();
    EXPECT_STREQ(wide, L"Größe €");
    s = "neu";
    EXPECT_STREQ(wide, L"Größe €");
    EXPECT_STREQ(s.toWide(), L"neu");
}

TEST(SStringCompare, CaseBlindComparisonFoldsUmlauts)
{
    EXPECT_LT(SString("abc").compare(SString("abd")), 0);
    EXPECT_NE(SString("ABC").compare(SString("abc")), 0);
    EXPECT_EQ(SString("ABC").compare(SString("abc"), 1), 0);
    EXPECT_EQ(SString("Ärger").compare(SString("ärger"), 1), 0);
    EXPECT_NE(SString("Ärger").compare(SString("ärger"), 0), 0);
    EXPECT_NE(SString("Öl").compare(SString("Äl"), 1), 0);
    EXPECT_TRUE(SString("a") < SString("b"));
    EXPECT_TRUE(SString("Hallo") == "Hallo");
    EXPECT_TRUE(SString("Hallo") != "hallo");
}

TEST(SStringSearch, Find)
{
    SString hallo("Hallo");
    EXPECT_EQ(hallo.find(SString("lo"), 0, 0), 3);
    EXPECT_EQ(hallo.find(SString("lo"), 5, 0), -1);
    EXPECT_EQ(hallo.find(SString("Ha"), -3, 0), 0);
    EXPECT_EQ(hallo.find(SString("HAL"), 0, 0), -1);
    EXPECT_EQ(hallo.find(SString("HAL"), 0, 1), 0);
    EXPECT_EQ(hallo.find(SString(""), 2, 0), 2);
    EXPECT_EQ(hallo.find('l', 3), 3);
    EXPECT_EQ(hallo.find('l', 5), -1);
    EXPECT_EQ(hallo.findReverse('l'), 3);
    EXPECT_EQ(hallo.findReverse('x'), -1);

    EXPECT_EQ(SString("Der Ärger").find(SString("äR"), 0, 1), 4);
    EXPECT_EQ(SString("der ärger").find(SString("ÄR"), 0, 1), 4);
    EXPECT_EQ(SString("Maße").find(SString("SS"), 0, 1), -1);
}

TEST(SStringSearch, FindReverse)
{
    SString hallo("Hallo");
    EXPECT_EQ(hallo.findReverse(SString("l"), 0), 3);
    EXPECT_EQ(hallo.findReverse(SString("L"), 1), 3);
    EXPECT_EQ(hallo.findReverse(SString("Hallo!"), 0), -1);
    EXPECT_EQ(hallo.findReverse(SString(""), 0), 5);
    EXPECT_EQ(SString("abcabc").findReverse(SString("abc"), -1, 0), 0);
    EXPECT_EQ(SString("abcabc").findReverse(SString("abc"), 1, 0), 3);
    EXPECT_EQ(SString("abcabc").findReverse(SString("abc"), 4, 0), -1);
    EXPECT_EQ(SString("xÄRx").findReverse(SString("är"), 1), 1);
}

TEST(SStringSearch, StartsAndEndsWith)
{
    SString hallo("Hallo");
    EXPECT_EQ(hallo.startsWith(SString("Ha")), 1);
    EXPECT_EQ(hallo.startsWith(SString("ha")), 0);
    EXPECT_EQ(hallo.startsWith(SString("ha"), 1), 1);
    EXPECT_EQ(hallo.startsWith(SString("")), 1);
    EXPECT_EQ(hallo.endsWith(SString("LLO"), 1), 1);
    EXPECT_EQ(hallo.endsWith(SString("llo")), 1);
    EXPECT_EQ(hallo.endsWith(SString("")), 0);
    EXPECT_EQ(SString().endsWith(SString("")), 1);
    EXPECT_EQ(SString("Übel").startsWith(SString("üb"), 1), 1);
}

TEST(SStringPieces, MidLeftRight)
{
    SString h("Hallo");
    struct Case {
        SString piece;
        const char* expected;
    } cases[] = {
        {h.mid(1, 2), "al"}, {h.mid(-3, 2), "ll"}, {h.mid(1, -1), "all"}, {h.mid(9, 1), ""},
        {h.mid(5, 1), ""},   {h.mid(-9), "Hallo"}, {h.mid(2), "llo"},     {h.mid(-2), "lo"},
        {h.right(3), "llo"}, {h.right(10), "Hallo"}, {h.right(0), "Hallo"}, {h.left(-2), "Hal"},
        {h.left(2), "Ha"},   {h.left(9), "Hallo"},   {h.left(-9), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.piece), c.expected);
}

TEST(SStringPieces, CutToken)
{
    SString s("a,b");
    EXPECT_EQ(text(s.cutToken(SString(","))), "a");
    EXPECT_EQ(text(s), "b");
    EXPECT_EQ(text(s.cutToken(SString(","))), "b");
    EXPECT_EQ(text(s), "");

    SString unchanged("x,y");
    EXPECT_EQ(text(unchanged.cutToken(SString(""))), "");
    EXPECT_EQ(text(unchanged), "x,y");

    SString lines("eins\r\nzwei");
    EXPECT_EQ(text(lines.cutToken(SString("\r\n"))), "eins");
    EXPECT_EQ(text(lines), "zwei");
}

TEST(SStringEditing, RemoveAndInsert)
{
    struct RemoveCase {
        int start, count;
        const char* expected;
    } removes[] = {{1, 2, "Hlo"}, {2, -1, "Ha"}, {5, 1, "Hallo"}, {-1, 1, "Hallo"}, {3, 10, "Hal"}};
    for (const RemoveCase& c : removes) {
        SString s("Hallo");
        s.remove(c.start, c.count);
        EXPECT_EQ(text(s), c.expected) << c.start << "," << c.count;
    }
    struct InsertCase {
        int pos;
        const char* expected;
    } inserts[] = {{-1, "abxc"}, {3, "abcx"}, {-5, "abc"}, {0, "xabc"}, {7, "abcx"}};
    for (const InsertCase& c : inserts) {
        SString s("abc");
        s.insert(c.pos, SString("x"));
        EXPECT_EQ(text(s), c.expected) << c.pos;
    }
}

TEST(SStringEditing, AppendingGrowsByAFixedSpare)
{
    SString s;
    s.appendRepeated(SString(" "), 260);
    EXPECT_EQ(s.getLength(), 260);
    EXPECT_EQ(s.getCapacity(), 360);
    EXPECT_EQ(std::strlen(s.getBuffer()), 260u);

    SString t("ab");
    t.append(SString("cdef"), 2);
    EXPECT_EQ(text(t), "abcd");
    t.append(SString("xy"), -1);
    EXPECT_EQ(text(t), "abcdxy");
    t += '\0';
    EXPECT_EQ(text(t), "abcdxy");
    t += -5;
    t += 7L;
    t += 'z';
    t += "!";
    EXPECT_EQ(text(t), "abcdxy-57z!");
    EXPECT_EQ(text(SString("a") + SString("b")), "ab");

    SString u;
    u.append(SString("0123456789"));
    EXPECT_EQ(u.getCapacity(), 110);
}

TEST(SStringEditing, Replace)
{
    struct Case {
        const char* start;
        const char* what;
        const char* with;
        int repeat;
        int count;
        const char* expected;
    } cases[] = {
        {"a b c", " ", "", 0, 2, "abc"},
        {"a     b", "  ", " ", 1, 4, "a b"},
        {"aaa", "a", "xy", 0, 3, "xyxyxy"},
        {"abcabc", "bc", "XY", 0, 2, "aXYaXY"},
        {"abc", "", "x", 0, 0, "abc"},
        {"abc", "d", "xy", 0, 0, "abc"},
        {"x\n\n\n\ny", "\n\n\n", "\n\n", 1, 2, "x\n\ny"},
    };
    for (const Case& c : cases) {
        SString s(c.start);
        EXPECT_EQ(s.replace(SString(c.what), SString(c.with), c.repeat), c.count) << c.start;
        EXPECT_EQ(text(s), c.expected) << c.start;
    }
}

TEST(SStringEditing, SearchAndReplaceTakeNulBytesAsBytes)
{
    SString hallo("Hallo");
    EXPECT_EQ(hallo.find(SString('\0')), -1);
    EXPECT_EQ(hallo.replace(SString('\0'), SString('x'), 0), 0);
    EXPECT_EQ(text(hallo), "Hallo");

    // Equal lengths are replaced in place: the search must not stop at the NUL either.
    std::string longer(200, 'a');
    longer[0] = '\0';
    SString big = SString::fromBytes(std::string(300, 'b').data(), 300);
    SString what = SString::fromBytes(longer.data(), 200);
    EXPECT_EQ(big.replace(what, SString::fromBytes(std::string(200, 'c').data(), 200), 0), 0);
    EXPECT_EQ(text(big), std::string(300, 'b'));

    SString data = SString::fromBytes("a\0b\0b", 5);
    EXPECT_EQ(data.find(SString::fromBytes("\0b", 2), 2), 3);
    EXPECT_EQ(data.findReverse(SString::fromBytes("\0b", 2)), 3);
    EXPECT_EQ(data.replace(SString::fromBytes("\0b", 2), SString("-"), 0), 2);
    EXPECT_EQ(text(data), "a--");
}

TEST(SStringEditingDeathTest, TextsBeyondTheIntRangeEndTheProgramBeforeWriting)
{
    // The sums would wrap below 2 GiB; nothing of that size is allocated.
    SString part("abcd");
    EXPECT_DEATH(SString().appendRepeated(part, 0x20000000), "Assertion failed");
    SString s("xy");
    EXPECT_DEATH(s.appendRepeated(SString("ab"), 0x40000000 - 1), "Assertion failed");
}

TEST(SStringEditing, TrimAndCase)
{
    SString s("  \t Hallo \r\n");
    s.trimLeft();
    EXPECT_EQ(text(s), "Hallo \r\n");
    s.trimRight();
    EXPECT_EQ(text(s), "Hallo");

    SString blanks("   ");
    blanks.trimRight();
    EXPECT_EQ(blanks.getLength(), 0);

    // Bytes from 0x80 up are never blanks, so a character at either end stays whole.
    SString umlautEnds(" \xC2\xA0\xC3\xBC ");
    EXPECT_EQ(text(umlautEnds.trim()), "\xC2\xA0\xC3\xBC");

    SString written;
    written.appendRepeated(SString(" "), 50);
    std::strcpy(written.getBuffer(), "Text");
    written.trim();
    EXPECT_EQ(written.getLength(), 4);
    EXPECT_EQ(text(written), "Text");

    SString umlauts("äöüß abc");
    EXPECT_EQ(text(umlauts.toUpper()), "ÄÖÜß ABC");
    EXPECT_EQ(text(umlauts.toLower()), "äöüß abc");
    SString other("Çà");
    EXPECT_EQ(text(other.toLower()), "Çà");
}

}  // namespace
