// Number list: splitting, size shares, free-form parsing with its check, joining and signed order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIV_UTIL/SNumList.h"
#include "support/BoxRecorder.h"

namespace {

using Numbers = std::vector<int>;

Numbers numbers(SNumList& list)
{
    return Numbers(list.getBuffer(), list.getBuffer() + list.getCount());
}

TEST(SNumList, SplitReadsEveryNotationAndEmptyFieldsAsZero)
{
    SNumList list;
    EXPECT_EQ(list.split("1;;3;", ";"), 3);
    EXPECT_EQ(numbers(list), (Numbers{1, 0, 3}));
    EXPECT_EQ(list.split("#ff0000,0x10,0b101,-7", ","), 4);
    EXPECT_EQ(numbers(list), (Numbers{255, 16, 5, -7}));
    EXPECT_EQ(list.split("", ","), 0);
}

TEST(SNumList, ParseSizesSharesTheRestToTheLastStar)
{
    struct Case {
        int total;
        const char* text;
        Numbers expected;
    };
    const Case cases[] = {
        {400, "100,*,25%", {100, 200, 100}},
        {100, "80,*,30%", {80, 0, 30}},
        {3, "50%", {2}},
        {100, "*,*,10", {0, 90, 10}},
        // sizes at the ends of the range neither wrap the rest nor the shares
        {0, "2147483647,2147483647,*", {2147483647, 2147483647, 0}},
        {2147483647, "-5,*", {-5, 2147483647}},
        {100, "1e300%,-1e300%,nan%", {2147483647, -2147483647 - 1, 0}},
    };
    SNumList list;
    for (const Case& c : cases) {
        list.parseSizes(c.total, c.text);
        EXPECT_EQ(numbers(list), c.expected) << c.text;
    }
}

TEST(SNumList, ParseAddsNumbersAndQuotedCharactersAndStopsAtTheFirstBadPiece)
{
    SNumList list;
    SString error;
    EXPECT_EQ(list.parse(" 1 2,0x10 \"A B\" #0000FF ", 1, &error), 1);
    EXPECT_EQ(numbers(list), (Numbers{1, 2, 16, 65, 32, 66, 0xFF0000}));

    EXPECT_EQ(list.parse("1, x7 9", 1, &error), 0);
    EXPECT_EQ(numbers(list), (Numbers{1}));
    EXPECT_EQ(std::string(error), "x7");

    // toInt reads only lower-case prefixes, so an upper-case one is no number.
    EXPECT_EQ(list.parse("0X1A", 1, &error), 0);
    EXPECT_EQ(std::string(error), "0X1A");

    EXPECT_EQ(list.parse("5 x7", 0, nullptr), 1);
    EXPECT_EQ(numbers(list), (Numbers{5, 0}));
}

TEST(SNumList, JoinSortAndTheClassNameInRangeBoxes)
{
    SNumList list;
    EXPECT_EQ(std::string(list.join(", ")), "");
    for (int n : {3, -1, 2})
        list.add(n, 0);
    EXPECT_EQ(std::string(list.join(", ")), "3, -1, 2");
    list.sort(1);
    EXPECT_EQ(numbers(list), (Numbers{-1, 2, 3}));
    EXPECT_EQ(list.compare(0, 2), -1);

    BoxRecorder recorder;
    EXPECT_EQ(list.insertAt(5), -1);
    EXPECT_EQ(recorder.take(), rangeText("SNumList", "insertAt", 5, 2));
    EXPECT_EQ(list.insertAt(3), 3);
    EXPECT_EQ(list.getAt(3), 0);
}

}  // namespace
