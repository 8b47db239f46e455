// Editor lines: splitting and joining, positions and offsets with umlauts, longest line, words, bookmarks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIV_COLOREDIT/SceLineList.h"
#include "KIV_COLOREDIT_SYNTAX/SceRul.h"
#include "support/BoxRecorder.h"

namespace {

void fill(SceLineList& list, const std::vector<std::string>& lines)
{
    list.removeAll();
    for (const auto& line : lines)
        list.add(SString::fromBytes(line.data(), static_cast<int>(line.size())));
    list.measureLongestLine();
}

std::string str(const SString& text)
{
    return std::string(text.getBuffer(), static_cast<size_t>(text.getLength()));
}

}  // namespace

TEST(SceLineList, SplitsAndJoinsText)
{
    SceLineList list;
    EXPECT_EQ(3, list.setText("ab\ncd\n", "\n"));
    ASSERT_EQ(3, list.getCount());
    EXPECT_EQ("ab", str(list.getAt(0)));
    EXPECT_EQ("", str(list.getAt(2)));
    EXPECT_EQ("ab\r\ncd\r\n", str(list.join("\r\n")));

    EXPECT_EQ(1, list.setText("", "\n"));
    EXPECT_EQ(1, list.getCount());
    EXPECT_EQ(2, list.setText("x\r\nyä", "\r\n"));
    EXPECT_EQ("yä", str(list.getAt(1)));
}

TEST(SceLineList, LineTextIsKeptByteForByte)
{
    SceLineList list;
    list.add();
    list.setAt(0, "\xB3\xB3key\xB3\xB3text");
    EXPECT_EQ("\xB3\xB3key\xB3\xB3text", str(list.getAt(0)));
}

TEST(SceLineList, CutsTextBetweenPositionsInCharacters)
{
    SceLineList list;
    fill(list, {"Grüße", "äbc", "0123456"});
    struct Case {
        int fromRow, fromColumn, toRow, toColumn;
        const char* text;
    } cases[] = {
        {2, 3, -1, -1, "3456"},
        {0, 0, 0, 4, "Grüß"},
        {0, 3, 1, 2, "ße\r\näb"},
        {0, 4, 2, -1, "e\r\näbc\r\n0123456"},
        {1, 1, 9, 3, "bc\r\n012"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, str(list.getText(c.fromRow, c.fromColumn, c.toRow, c.toColumn))) << c.text;
}

TEST(SceLineList, OffsetsCountTwoPerLineBreak)
{
    SceLineList list;
    fill(list, {"äöü", "ab", ""});
    EXPECT_EQ(3 + 2 + 2 + 2 + 0 + 2, list.getTextLength());
    struct Case {
        int offset, startRow, startColumn, row, column;
    } cases[] = {
        {3, 0, 0, 0, 3},   // end of line 0
        {5, 0, 0, 1, 0},   // past the line break
        {4, 0, 0, 1, -1},  // between the two break characters
        {1, 1, 1, 1, 2},
        {4, 0, 2, 1, 1},
        {9, 0, 0, 2, 0},
    };
    for (const auto& c : cases) {
        int row = -9, column = -9;
        list.offsetToPosition(row, column, c.offset, c.startRow, c.startColumn);
        EXPECT_EQ(c.row, row) << c.offset;
        EXPECT_EQ(c.column, column) << c.offset;
    }
}

TEST(SceLineList, TracksLongestLineWithMargin)
{
    SceLineList list;
    fill(list, {std::string(10, 'a'), std::string(30, 'b')});
    EXPECT_EQ(70, list.textWidth);
    EXPECT_EQ(1, list.longestLine);

    list.setAt(0, SString::fromBytes(std::string(70, 'a').data(), 70));
    EXPECT_EQ(70, list.textWidth);
    EXPECT_EQ(1, list.longestLine);
    // Umlauts count once.
    list.setAt(0, (std::string(70, 'a') + "ä").c_str());
    EXPECT_EQ(111, list.textWidth);
    EXPECT_EQ(0, list.longestLine);

    fill(list, {std::string(10, 'a'), std::string(30, 'b')});
    list.setAt(1, SString::fromBytes(std::string(31, 'b').data(), 31));
    EXPECT_EQ(71, list.textWidth);
    list.removeAt(1);
    EXPECT_EQ(50, list.textWidth);
    EXPECT_EQ(0, list.longestLine);
}

// The longest length is exact at every change, where textWidth waits for a line to pass it: a
// longer line counts at once, the longest one shortened hands the length on, and so does a line
// moved down by an insertion.
TEST(SceLineList, KeepsTheLongestLengthExact)
{
    SceLineList list;
    fill(list, {std::string(10, 'a'), std::string(30, 'b')});
    EXPECT_EQ(30, list.longestLength);
    list.setAt(0, SString::fromBytes(std::string(50, 'a').data(), 50));
    EXPECT_EQ(50, list.longestLength);
    EXPECT_EQ(70, list.textWidth);
    list.setAt(1, SString::fromBytes(std::string(60, 'b').data(), 60));
    EXPECT_EQ(60, list.longestLength);
    list.insertAt(0, "kurz");
    list.setAt(2, "b");
    EXPECT_EQ(50, list.longestLength);
    list.removeAll();
    EXPECT_EQ(0, list.longestLength);
}

TEST(SceLineList, FindsWordAroundColumn)
{
    SceLineList list;
    fill(list, {"        wort, x  y", "Größe_1+b"});
    struct Case {
        int row, column, length, start, end;
        const char* word;
    } cases[] = {
        {0, 10, 4, 8, 12, "wort"},
        {0, 12, 4, 8, 12, "wort"},  // on the comma after the word
        {0, 16, 0, 16, 16, ""},     // between two blanks
        {0, 99, 1, 17, 18, "y"},    // past the end: the end of the line
        {1, 2, 7, 0, 7, "Größe_1"},
    };
    for (const auto& c : cases) {
        int start = -1, end = -1;
        SString word;
        EXPECT_EQ(c.length, list.getWordAt(c.row, c.column, &start, &end, &word)) << c.word;
        EXPECT_EQ(c.start, start) << c.word;
        EXPECT_EQ(c.end, end) << c.word;
        EXPECT_EQ(c.word, str(word));
    }
}

TEST(SceLineList, ReadsAndWritesBookmarks)
{
    SceLineList list;
    fill(list, {"0", "1", "2", "3", "4"});
    list.setBookmarks("3,1,2'7,1,1'-1,0,0");
    EXPECT_EQ(1, list.getAt(3).bookmark);
    EXPECT_EQ(1, list.getAt(3).bookmarkColumn);
    EXPECT_EQ(2, list.getAt(3).bookmarkViewRow);
    EXPECT_EQ("3,1,2", str(list.getBookmarks()));

    fill(list, {"0", "1", "2"});
    list.setBookmarks("2,1,1''");
    EXPECT_EQ("0,0,0'2,1,1", str(list.getBookmarks()));
    fill(list, {"0", "1"});
    list.setBookmarks("1,4,0'");
    EXPECT_EQ("1,1,0", str(list.getBookmarks()));  // bounded to the line

    fill(list, {"0", "1", "22", "333"});
    list.setBookmarks("3,-5,99'2,1,-1");
    EXPECT_EQ("2,1,0'3,0,3", str(list.getBookmarks()));
}

TEST(SceLineList, BadIndexShowsListError)
{
    BoxRecorder boxes;
    SceLineList list;
    list.add("a");
    EXPECT_EQ(0, list.setAt(3, "x"));
    EXPECT_EQ(rangeText("SceLineList", "getAt", 3, 0), boxes.take());
    EXPECT_EQ(-1, list.insertAt(5));
    EXPECT_EQ(rangeText("SceLineList", "insertAt", 5, 0), boxes.take());
    list.removeAt(-1);
    EXPECT_EQ(rangeText("SceLineList", "removeAt", -1, 0), boxes.take());
    EXPECT_EQ(1, list.getCount());
}

TEST(SceLineRules, CellsAndRuleLookup)
{
    SceLineRules cells;
    auto* rule = reinterpret_cast<SceRul*>(&cells);
    cells.add(rule);
    cells.add();
    EXPECT_EQ(rule, cells.getRulAt(0));
    EXPECT_EQ(nullptr, cells.getRulAt(1));
    EXPECT_EQ(nullptr, cells.getRulAt(2));
    EXPECT_EQ(nullptr, cells.getRulAt(-1));
    cells.getAt(1) = rule;
    EXPECT_EQ(rule, cells.getRulAt(1));
}

TEST(SceLine, ColumnsAreCharacters)
{
    SceLine line("aäb€c");
    EXPECT_EQ(5, line.getCharCount());
    EXPECT_EQ(3, line.byteOffset(2));
    EXPECT_EQ(1, line.columnAt(2));
    EXPECT_EQ(0x20ACu, line.codeAt(3));
    EXPECT_EQ(0u, line.codeAt(5));
    EXPECT_EQ("b€c", str(line.getChars(2)));
}

TEST(SceLineList, FindSkipsLinesWhoseFirstMatchIsComment)
{
    SceLineList list;
    fill(list, {"; ldi r16 ldi", "  nop", "äldi x", "ldi"});
    SceRul comment;
    comment.isComment = 1;
    for (int i = 0; i < 13; ++i)
        list.getAt(0).rules.add(&comment);

    int row = 0, column = 0;
    ASSERT_EQ(1, list.find("%ldi%", row, column, 1));
    EXPECT_EQ(2, row);
    EXPECT_EQ(1, column);  // a column, not a byte offset

    row = 0, column = 0;
    ASSERT_EQ(1, list.find("%ldi%", row, column, 0));
    EXPECT_EQ(0, row);
    EXPECT_EQ(2, column);

    row = 2, column = 2;
    ASSERT_EQ(1, list.find("%^ldi%", row, column, 1));
    EXPECT_EQ(3, row);
    row = 9, column = 0;
    EXPECT_EQ(0, list.find("%ldi%", row, column, 1));
    EXPECT_EQ(9, row);
}
