// Caret and selection: tab expansion, key moves, selections, hit tests and restored positions.
#include <functional>
#include <string>

#include "ModelFixture.h"
#include "platform/Messages.h"

using SceCursorTest = ModelFixture;

TEST_F(SceCursorTest, TabsExpandToStops)
{
    setText("\ta\n");
    EXPECT_EQ(4, cursor.getVisualColumn(0, 1));
    EXPECT_EQ(5, cursor.getVisualColumn(0, 2));

    data.tabStops.add(6);
    data.tabStops.add(10);
    setText("1234567\tx\n1234567890\ty");
    EXPECT_EQ(10, cursor.getVisualColumn(0, 8));
    EXPECT_EQ(14, cursor.getVisualColumn(1, 11));
}

TEST_F(SceCursorTest, VerticalMovesFollowVisualColumnAndStayInText)
{
    setText("abcdef\nab\n\tx");
    cursor.setPosition(0, 5);
    EXPECT_EQ(1, press(VK_UP));
    EXPECT_EQ(0, cursor.row);
    EXPECT_EQ(5, cursor.column);
    press(VK_DOWN);
    EXPECT_EQ(1, cursor.row);
    EXPECT_EQ(2, cursor.column);
    press(VK_DOWN);  // the tab ends at visual 4, past the wanted 2
    EXPECT_EQ(2, cursor.row);
    EXPECT_EQ(1, cursor.column);
    EXPECT_EQ(4, cursor.visualColumn);
    press(VK_DOWN);
    EXPECT_EQ(2, cursor.row);
}

TEST_F(SceCursorTest, LeftRightCrossLinesAndStopAtEnds)
{
    setText("ä\nb");
    EXPECT_EQ(1, press(VK_LEFT));
    EXPECT_EQ(0, cursor.column);
    cursor.setPosition(0, 1);
    press(VK_RIGHT);
    EXPECT_EQ(1, cursor.row);
    EXPECT_EQ(0, cursor.column);
    press(VK_LEFT);
    EXPECT_EQ(0, cursor.row);
    EXPECT_EQ(1, cursor.column);
    cursor.setPosition(1, 1);
    EXPECT_EQ(1, press(VK_RIGHT));
    EXPECT_EQ(1, cursor.column);
    EXPECT_EQ('b', static_cast<int>(cursor.getCharAt(1)));
    EXPECT_EQ(0u, cursor.getCharAt(0));
    cursor.setPosition(0, 1);
    EXPECT_EQ(10u, cursor.getCharAt(0));
}

TEST_F(SceCursorTest, HomeTogglesFirstNonBlankAndColumnZero)
{
    setText("    code\n   ");
    cursor.setPosition(0, 6);
    press(VK_HOME);
    EXPECT_EQ(4, cursor.column);
    press(VK_HOME);
    EXPECT_EQ(0, cursor.column);
    press(VK_HOME);
    EXPECT_EQ(4, cursor.column);
    cursor.setPosition(1, 0);
    press(VK_HOME);  // a line of blanks: its last character
    EXPECT_EQ(2, cursor.column);
    press(VK_END, {VK_CONTROL});
    EXPECT_EQ(1, cursor.row);
    EXPECT_EQ(3, cursor.column);
    press(VK_HOME, {VK_CONTROL});
    EXPECT_EQ(0, cursor.row);
    EXPECT_EQ(0, cursor.column);
}

TEST_F(SceCursorTest, WordMovesStopAtClassChanges)
{
    setText("größe  wert;\nnext");
    press(VK_RIGHT, {VK_CONTROL});
    EXPECT_EQ(5, cursor.column);
    press(VK_RIGHT, {VK_CONTROL});
    EXPECT_EQ(7, cursor.column);
    cursor.setPosition(0, 12);
    press(VK_RIGHT, {VK_CONTROL});  // the line feed joins the blank class
    EXPECT_EQ(1, cursor.row);
    EXPECT_EQ(0, cursor.column);
    press(VK_LEFT, {VK_CONTROL});  // back over the line feed alone
    EXPECT_EQ(0, cursor.row);
    EXPECT_EQ(12, cursor.column);
    press(VK_LEFT, {VK_CONTROL});
    EXPECT_EQ(11, cursor.column);
}

TEST_F(SceCursorTest, ShiftSelectsAndReturnEmptiesSelection)
{
    setText("abc");
    press(VK_RIGHT, {VK_SHIFT});
    EXPECT_EQ(1, cursor.hasSelection);
    EXPECT_EQ(1, cursor.isSelected(0, 0));
    EXPECT_EQ(0, cursor.isSelected(0, 1));
    press(VK_LEFT, {VK_SHIFT});
    EXPECT_EQ(0, cursor.hasSelection);

    EXPECT_EQ(0, press(VK_SHIFT, {VK_SHIFT}));
    EXPECT_EQ(1, cursor.hasSelection);
    EXPECT_EQ(0, cursor.isSelected(0, 0));

    cursor.setPosition(0, 1);
    cursor.clearSelection();
    press(VK_RIGHT, {VK_SHIFT});
    press(VK_RIGHT, {VK_SHIFT});
    press(VK_LEFT);  // collapses to the start
    EXPECT_EQ(0, cursor.hasSelection);
    EXPECT_EQ(1, cursor.column);
}

TEST_F(SceCursorTest, PageKeysMoveByVisibleLines)
{
    setText(std::string(50, '\n'));
    EXPECT_EQ(0, press(VK_PRIOR));
    EXPECT_EQ(1, press(VK_NEXT));
    EXPECT_EQ(18, cursor.row);
    EXPECT_EQ(18 * 20, view.scroll[1]);
    cursor.setPosition(3, 0);
    view.scroll[1] = 60;
    EXPECT_EQ(1, press(VK_PRIOR));
    EXPECT_EQ(0, cursor.row);
    EXPECT_EQ(0, view.scroll[1]);
    EXPECT_EQ(0, press(VK_NEXT, {VK_CONTROL}));
}

TEST_F(SceCursorTest, SelectAllLeavesLastCharacterOfUnendedText)
{
    setText("ab\nxyz");
    cursor.selectAll();
    EXPECT_EQ(1, cursor.row);
    EXPECT_EQ(2, cursor.column);
    EXPECT_EQ(0, cursor.isSelected(1, 2));
    setText("ab\n");
    cursor.selectAll();
    EXPECT_EQ(1, cursor.row);
    EXPECT_EQ(0, cursor.column);
    EXPECT_EQ(1, cursor.isSelected(0, 1));
}

TEST_F(SceCursorTest, SelectRangeUsesOffsetsWithTwoPerBreak)
{
    setText("äbc\ndef");
    view.bands.clear();
    cursor.selectRange(2, 4, 0, 0);
    EXPECT_EQ(0, cursor.anchorRow);
    EXPECT_EQ(2, cursor.anchorColumn);
    EXPECT_EQ(1, cursor.row);
    EXPECT_EQ(1, cursor.column);
    ASSERT_FALSE(view.bands.empty());
    EXPECT_EQ(0, view.bands.back().first);
    EXPECT_EQ(2, view.bands.back().count);
}

TEST_F(SceCursorTest, HitTestFindsCharacterAndNearestBoundary)
{
    setText("a\tb\n\nxy");
    struct Case {
        int x, y, nearest, row, column, visual;
    } cases[] = {
        {50 + 7, 5, 1, 0, 1, 1},     // right half of 'a'
        {50 + 7, 5, 0, 0, 0, 0},     // on 'a'
        {50 + 14, 5, 0, 0, 1, 1},    // on the tab
        {50 + 25, 5, 1, 0, 1, 1},    // the tab's middle: the earlier boundary
        {50 + 45, 25, 0, 1, 0, 0},   // empty line
        {50 + 999, 5, 0, 0, 2, 4},   // right of the end: the last character
        {50 + 999, 5, 1, 0, 3, 5},   // nearest: the end
        {50 + 5, 999, 1, 2, 0, 0},   // below the text: the last line
        {0, -30, 1, 0, 0, 0},        // above and in the gutter
    };
    for (const auto& c : cases) {
        int row = -1, column = -1, visual = -1;
        cursor.hitTest(SPoint(c.x, c.y), row, column, c.nearest, &visual);
        EXPECT_EQ(c.row, row) << c.x << "," << c.y;
        EXPECT_EQ(c.column, column) << c.x << "," << c.y;
        EXPECT_EQ(c.visual, visual) << c.x << "," << c.y;
    }
}

TEST_F(SceCursorTest, ClickWithShiftSelectsFromOldCaret)
{
    setText("abcdef\nxyz");
    cursor.setPosition(0, 1);
    cursor.placeAt(SPoint(50 + 40, 25), 1);
    EXPECT_EQ(1, cursor.hasSelection);
    EXPECT_EQ(0, cursor.anchorRow);
    EXPECT_EQ(1, cursor.anchorColumn);
    EXPECT_EQ(1, cursor.row);
    EXPECT_EQ(3, cursor.column);
    cursor.placeAt(SPoint(50 + 20, 5), 0);
    EXPECT_EQ(0, cursor.hasSelection);
    EXPECT_EQ(2, cursor.column);
    EXPECT_EQ(2, cursor.anchorColumn);
    EXPECT_EQ(50 + 20, view.caret.x);
    EXPECT_EQ(0, view.caret.y);
}

TEST_F(SceCursorTest, RestoredStateIsBoundedToText)
{
    setText("abc\nde");
    cursor.restore(99, 99, 1, 7, -4);
    EXPECT_EQ(1, cursor.row);
    EXPECT_EQ(2, cursor.column);
    EXPECT_EQ(1, cursor.anchorRow);
    EXPECT_EQ(0, cursor.anchorColumn);
    cursor.restore(-3, 2, 1, 0, 50);
    EXPECT_EQ(0, cursor.row);
    EXPECT_EQ(3, cursor.anchorColumn);
    EXPECT_EQ(1, cursor.isSelected(0, 2));
}

// The work of the column lookups is counted, not timed: each operation on a long line walks it at
// most a few times, never once per character.
TEST_F(SceCursorTest, EachOperationOnALongLineWalksItOnlyAFewTimes)
{
    const int n = 20000;
    std::string word, mixed = "x\t";
    for (int i = 0; i < n; ++i) {
        word += "ä";
        mixed += i % 2 ? "ö" : "a";
    }
    setText(word + "\n" + mixed);
    const long long bound = 8LL * static_cast<long long>(mixed.size());
    struct Step {
        const char* name;
        std::function<void()> run;
        int row, column;
    };
    const Step steps[] = {
        {"End", [&] { press(VK_END); }, 0, n},
        {"Home", [&] { press(VK_HOME); }, 0, 0},
        {"Ctrl+Right over one word", [&] { press(VK_RIGHT, {VK_CONTROL}); }, 0, n},
        {"Ctrl+Left over it", [&] { press(VK_LEFT, {VK_CONTROL}); }, 0, 0},
        {"Down into the next long line", [&] { cursor.setPosition(0, n); press(VK_DOWN); }, 1, n - 2},
        {"a click at its end", [&] { cursor.placeAt(cursor.positionToPoint(1, n + 2, 'r', 'm'), 0); }, 1, n + 2},
        {"Shift+Home selects the line", [&] { press(VK_HOME, {VK_SHIFT}); }, 1, 0},
    };
    for (const Step& step : steps) {
        long long before = SceLine::lookupWork();
        step.run();
        EXPECT_LE(SceLine::lookupWork() - before, bound) << step.name;
        EXPECT_EQ(cursor.row, step.row) << step.name;
        EXPECT_EQ(cursor.column, step.column) << step.name;
    }
    long long before = SceLine::lookupWork();
    int from = -1, to = -1;
    EXPECT_EQ(data.lines.getWordAt(0, n / 2, &from, &to, nullptr), n);
    EXPECT_EQ(SString(data.lines.getText(1, 0, 1, -1)).getLength(), static_cast<int>(mixed.size()));
    EXPECT_LE(SceLine::lookupWork() - before, bound) << "the word around a column and the line's text";
}
