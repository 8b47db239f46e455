// Tests of the text string's numbers, printf-style formatting and HTML/URL escaping.
#include "KIV_UTIL/SString.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <string>

#include "KIV_UTIL/SLanguage.h"
#include "support/TempFolder.h"

namespace {

std::string text(const SString& s)
{
    return std::string(s.getBuffer(), s.getLength());
}

TEST(SStringNumbers, ToInt)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"#ff8000", 0x0080FF}, {"#12", 0},    {"#0000ff", 0xFF0000}, {"0x1A", 26},  {"0x1G", 1},
        {"0X1A", 0},           {"0x", 0},     {"0xFFFFFFFF", -1},    {"0b101", 5},  {"0b2", 0},
        {"-12abc", -12},       {"  42", 42},  {"abc", 0},            {"", 0},       {"9.600", 9},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SString(c.text).toInt(), c.value) << c.text;
    EXPECT_EQ(SString("0x10").toLong(), 16);
    EXPECT_DOUBLE_EQ(SString(" 2.5e1x").toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(SString("x").toDouble(), 0.0);
}

// The process locale as the toolkit sets it for a German user: a decimal comma.
TEST(SStringNumbers, DecimalPointWhateverTheProcessLocale)
{
    TempFolder folder;
    writeBytes(folder / "comma.def", "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n");
    std::string build = "localedef -c -i " + (folder / "comma.def") + " -f ANSI_X3.4-1968 " + (folder / "comma") + " >/dev/null 2>&1";
    // localedef warns about the categories left out, so only the locale's arrival counts.
    if (std::system(build.c_str()) == -1)
        GTEST_SKIP() << "no shell";
    setenv("LOCPATH", folder.path.c_str(), 1);
    bool comma = std::setlocale(LC_NUMERIC, "comma") != nullptr;
    unsetenv("LOCPATH");
    if (!comma)
        GTEST_SKIP() << "localedef could not build a locale";

    SString s(" 2.5");
    double read = s.toDouble();
    s = 0.5;
    std::string assigned = text(s);
    s.format("%.2f|%g", 1.5, 0.25);
    std::string formatted = text(s);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_DOUBLE_EQ(read, 2.5);
    EXPECT_EQ(assigned, "0.5");
    EXPECT_EQ(formatted, "1.50|0.25");
}

TEST(SStringNumbers, FromInt)
{
    struct Case {
        int value, thousands, radix, minWidth;
        const char* text;
    } cases[] = {
        {1234567, 1, 10, -1, "1.234.567"}, {1234567890, 1, 10, -1, "1.234.567.890"},
        {999, 1, 10, -1, "999"},           {1000, 1, 10, -1, "1.000"},
        {-5000, 1, 10, -1, "-5000"},       {7, 0, 10, 3, "007"},
        {255, 0, 16, -1, "ff"},            {5, 0, 2, 8, "00000101"},
        {-1, 0, 16, -1, "ffffffff"},       {-42, 0, 10, -1, "-42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(SString::fromInt(c.value, c.thousands, c.radix, c.minWidth)), c.text) << c.value;
}

TEST(SStringFormat, SizingAndCutOff)
{
    SString s;
    s.format("%s-%d", "Port", 7);
    EXPECT_EQ(text(s), "Port-7");
    EXPECT_EQ(s.getCapacity(), 1001);

    s.format("%1500d", 1);
    EXPECT_EQ(s.getLength(), 1500);
    EXPECT_EQ(s.getCapacity(), 10001);

    SString t("Wert:");
    t.appendFormat(" %x", 255);
    EXPECT_EQ(text(t), "Wert: ff");
    EXPECT_EQ(t.getCapacity(), 1006);

    SString huge;
    huge.format("%2000000d", 3);
    EXPECT_EQ(huge.getLength(), 1000000);
    EXPECT_EQ(huge.getBuffer()[1000000], 0);
}

TEST(SStringFormat, MarkedFormatIsLocalisedButKeepsItsConversions)
{
    SLanguage& table = SLanguage::global();
    table.addEntry("fmtPorts", 8, "%d ports", 8);
    table.addEntry("fmtBad", 6, "%s", 2);
    table.finishLoad();

    SString s;
    s.format("\xC2\xB3\xC2\xB3" "fmtPorts\xC2\xB3\xC2\xB3%d Anschlüsse", 3);
    EXPECT_EQ(text(s), "3 ports");
    // A translation that reads the arguments differently is not used.
    s.format("\xC2\xB3\xC2\xB3" "fmtBad\xC2\xB3\xC2\xB3Wert %d", 4);
    EXPECT_EQ(text(s), "Wert 4");
    s.format("\xC2\xB3\xC2\xB3" "fmtNone\xC2\xB3\xC2\xB3Noch %d%%", 5);
    EXPECT_EQ(text(s), "Noch 5%");
    table.clear();
}

TEST(SStringEscape, Html)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;"},
        {"Größe", "Gr&ouml;&szlig;e"},
        {"it's", "it&#39;s"},
        {"ÄÖÜäöü>", "&Auml;&Ouml;&Uuml;&auml;&ouml;&uuml;&gt;"},
        {"€ é", "€ é"},
        {"a\xFF" "b", "a\xFF" "b"},
    };
    for (const Case& c : cases) {
        SString s(c.in);
        s.encodeHtml();
        EXPECT_EQ(text(s), c.out) << c.in;
    }
    EXPECT_EQ(text(SString::htmlEntity('\'')), "&#39;");
    EXPECT_EQ(text(SString::htmlEntity('x')), "x");
}

TEST(SStringEscape, HtmlTextKeepsEveryOtherByte)
{
    EXPECT_EQ(text(SString::escapeHtml("<script>'a' & \"b\"</script>")),
              "&lt;script&gt;&#39;a&#39; &amp; &quot;b&quot;&lt;/script&gt;");
    EXPECT_EQ(text(SString::escapeHtml("Größe\\x \xFF")), "Größe\\x \xFF");
    EXPECT_EQ(text(SString::escapeHtml(SString::fromBytes("a\0<", 3))), std::string("a\0&lt;", 6));
}

TEST(SStringEscape, Url)
{
    struct Case {
        const char* in;
        const char* out;
    } encodes[] = {{"a b/ü", "a%20b%2F%C3%BC"}, {"\t", "%09"}, {"Az09", "Az09"}};
    for (const Case& c : encodes) {
        SString s(c.in);
        s.encodeUrl();
        EXPECT_EQ(text(s), c.out) << c.in;
        s.decodeUrl();
        EXPECT_EQ(text(s), c.in);
    }
    Case decodes[] = {{"a%20b", "a b"}, {"50%", "50%"}, {"%4", "%4"}, {"%00x", "x"}, {"a+b", "a+b"}, {"%4zq", "\x04q"}};
    for (const Case& c : decodes) {
        SString s(c.in);
        s.decodeUrl();
        EXPECT_EQ(text(s), c.out) << c.in;
    }
}

}  // namespace
