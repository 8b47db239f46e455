// String list: splitting, tokens, quoted fields, command-line arguments, case-blind search and copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIV_UTIL/SStringList.h"
#include "support/BoxRecorder.h"

namespace {

using Items = std::vector<std::string>;

Items items(SStringList& list)
{
    Items out;
    for (int i = 0; i < list.getCount(); ++i)
        out.emplace_back(list.getAt(i).getBuffer(), list.getAt(i).getLength());
    return out;
}

SStringList listOf(const Items& values)
{
    SStringList list;
    for (const std::string& value : values)
        list.add(value.c_str(), 0);
    return list;
}

TEST(SStringList, SplitKeepsEveryFieldAndAddTokensDropsATrailingEmptyOne)
{
    SStringList list;
    EXPECT_EQ(list.split("a,b,,c,", ","), 5);
    EXPECT_EQ(items(list), (Items{"a", "b", "", "c", ""}));
    EXPECT_EQ(list.split("", ","), 1);
    EXPECT_EQ(items(list), (Items{""}));
    EXPECT_EQ(list.split("x<>y", "<>"), 2);
    EXPECT_EQ(items(list), (Items{"x", "y"}));

    SStringList tokens;
    EXPECT_EQ(tokens.addTokens("a,,b,", ",", 0), 3);
    EXPECT_EQ(items(tokens), (Items{"a", "", "b"}));
    EXPECT_EQ(tokens.addTokens("a,,b,", ",", 1), 0);
    EXPECT_EQ(tokens.addTokens("c", ",", 1), 1);
    EXPECT_EQ(items(tokens), (Items{"a", "", "b", "c"}));
}

TEST(SStringList, SplitQuotedSplitsOutsideQuotesOnly)
{
    struct Case {
        const char* text;
        const char* quotePairs;
        int apostrophes;
        Items expected;
    };
    const Case cases[] = {
        {"x,\"y,z\",w", "\"\"", 0, {"x", "\"y,z\"", "w"}},
        {"a,b,", "", 0, {"a", "b"}},
        {"a',b,c", "", 1, {"a',b", "c"}},
        {"f(a,[b,c]),d", "()[]", 0, {"f(a,[b,c])", "d"}},
        {",a", "", 0, {"", "a"}},
        {"(a,b", "()", 0, {"(a,b"}},
    };
    for (const Case& c : cases) {
        SStringList list;
        EXPECT_EQ(list.splitQuoted(c.text, ',', c.quotePairs, c.apostrophes), static_cast<int>(c.expected.size()))
            << c.text;
        EXPECT_EQ(items(list), c.expected) << c.text;
    }
}

TEST(SStringList, SplitArgumentsHonoursQuotes)
{
    struct Case {
        const char* text;
        Items expected;
    };
    const Case cases[] = {
        {"  prog  \"/home/a b/x.hex\" -v", {"prog", "/home/a b/x.hex", "-v"}},
        {"a \"b c", {"a"}},
        {"\"\"", {}},
        {"-Dx=\"a b\"\t-O2", {"-Dx=\"a b\"", "-O2"}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        SStringList list;
        EXPECT_EQ(list.splitArguments(c.text), static_cast<int>(c.expected.size())) << c.text;
        EXPECT_EQ(items(list), c.expected) << c.text;
    }
}

TEST(SStringList, IgnoreCaseFlagGovernsSearchAndSortOnly)
{
    SStringList list = listOf({"b", "A", "c"});
    list.sort(1);
    EXPECT_EQ(items(list), (Items{"A", "b", "c"}));
    SStringList upperFirst = listOf({"B", "a"});
    upperFirst.sort(1);
    EXPECT_EQ(items(upperFirst), (Items{"B", "a"}));
    upperFirst.sort(-1);
    EXPECT_EQ(items(upperFirst), (Items{"a", "B"}));

    SStringList files = listOf({"main.c", "readme"});
    EXPECT_EQ(files.find("README", 0), -1);
    files.ignoreCase = 1;
    EXPECT_EQ(files.find("README", 0), 1);
    EXPECT_EQ(files.add("MAIN.C", 1), 0);
    EXPECT_EQ(files.compare(0, 1), -1);
    EXPECT_EQ(files.remove("ReadMe"), 1);
    EXPECT_EQ(items(files), (Items{"main.c"}));

    SStringList mixed = listOf({"b", "A", "c", "a", "B"});
    mixed.ignoreCase = 1;
    mixed.sort(1);
    Items sorted = items(mixed);
    EXPECT_EQ(sorted[4], "c");
}

TEST(SStringList, JoinCopiesAndTheEmptyListRangeBox)
{
    SStringList list = listOf({"x", "y"});
    EXPECT_EQ(std::string(list.join(", ")), "x, y");
    SStringList none;
    EXPECT_EQ(std::string(none.join(", ")), "");

    SStringList copy(list);
    copy.setAt(0, "changed");
    SStringList assigned;
    assigned = copy;
    copy.removeAll();
    EXPECT_EQ(items(list), (Items{"x", "y"}));
    EXPECT_EQ(items(assigned), (Items{"changed", "y"}));

    BoxRecorder recorder;
    SString& nothing = none.getAt(0);
    EXPECT_EQ(nothing.getLength(), 0);
    EXPECT_EQ(recorder.take(), rangeText("SStringList", "getAt", 0, -1));
    list.swap(1, 2);
    EXPECT_EQ(recorder.take(), "");
    list.swap(0, 1);
    EXPECT_EQ(items(list), (Items{"y", "x"}));
}

}  // namespace
