// Variant values: the kinds they hold and their conversions to numbers, truth values and text.
#include <gtest/gtest.h>

#include "KIV_UTIL/SVariant.h"
#include "KIV_UTIL/TimeZoneGuard.h"

namespace {

using Kind = SVariant::Kind;

TEST(SVariant, HoldsEachKindAndGivesItsText)
{
    struct Case {
        SVariant value;
        Kind kind;
        const char* text;
    } cases[] = {
        {SVariant(), Kind::Empty, ""},
        {SVariant(-1), Kind::Int, "-1"},
        {SVariant(70000), Kind::Int, "70000"},
        {SVariant(int64_t(1) << 40), Kind::Int64, "1099511627776"},
        {SVariant(0.1), Kind::Double, "0.1"},
        {SVariant(-2.5), Kind::Double, "-2.5"},
        {SVariant(true), Kind::Bool, "-1"},
        {SVariant(false), Kind::Bool, "0"},
        {SVariant("Größe"), Kind::Text, "Größe"},
        {SVariant(SString("x y")), Kind::Text, "x y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.getKind(), c.kind) << c.text;
        EXPECT_STREQ(c.value.toString().getBuffer(), c.text);
    }
}

TEST(SVariant, DateText)
{
    TimeZoneGuard utc("UTC0");
    EXPECT_STREQ(SVariant(STime(4102444800)).toString().getBuffer(), "01.01.2100");
    EXPECT_STREQ(SVariant(STime(4102444800 + 3661)).toString().getBuffer(), "01.01.2100 01:01:01");
}

TEST(SVariant, ToIntConvertsInPlace)
{
    struct Case {
        SVariant value;
        int result;
        bool converts;
    } cases[] = {
        {SVariant(-1), -1, true},
        {SVariant(70000), 70000, true},
        {SVariant("12"), 12, true},
        {SVariant(" -7 "), -7, true},
        {SVariant("2.5"), 2, true},
        {SVariant("3.5"), 4, true},
        {SVariant("1e3"), 1000, true},
        {SVariant(true), -1, true},
        {SVariant("TRUE"), -1, true},
        {SVariant("false"), 0, true},
        {SVariant(), 0, true},
        {SVariant(int64_t(5)), 5, true},
        {SVariant("abc"), 0, false},
        {SVariant("12abc"), 0, false},
        {SVariant(""), 0, false},
        {SVariant("+-1"), 0, false},
        {SVariant("0x10"), 0, false},
        {SVariant("inf"), 0, false},
        {SVariant("3000000000"), 0, false},
        {SVariant(int64_t(1) << 40), 0, false},
        {SVariant(1e10), 0, false},
    };
    for (Case& c : cases) {
        SString before = c.value.toString();
        Kind kindBefore = c.value.getKind();
        EXPECT_EQ(c.value.toInt(), c.result) << before.getBuffer();
        if (c.converts) {
            EXPECT_EQ(c.value.getKind(), Kind::Int) << before.getBuffer();
        } else {
            EXPECT_EQ(c.value.getKind(), kindBefore) << before.getBuffer();
            EXPECT_STREQ(c.value.toString().getBuffer(), before.getBuffer());
        }
    }
}

TEST(SVariant, ToBoolConvertsInPlace)
{
    struct Case {
        SVariant value;
        int result;
        bool converts;
    } cases[] = {
        {SVariant(true), 1, true},
        {SVariant(false), 0, true},
        {SVariant("True"), 1, true},
        {SVariant("false"), 0, true},
        {SVariant("0"), 0, true},
        {SVariant("-1"), 1, true},
        {SVariant(0.5), 1, true},
        {SVariant(70000), 1, true},
        {SVariant(), 0, true},
        {SVariant("ja"), 0, false},
        {SVariant(STime(0)), 0, false},
    };
    for (Case& c : cases) {
        SString before = c.value.toString();
        Kind kindBefore = c.value.getKind();
        EXPECT_EQ(c.value.toBool(), c.result) << before.getBuffer();
        EXPECT_EQ(c.value.getKind(), c.converts ? Kind::Bool : kindBefore) << before.getBuffer();
    }
}

TEST(SVariant, NewValueReplacesTheOld)
{
    SVariant v("abc");
    v = 5;
    EXPECT_EQ(v.getKind(), Kind::Int);
    EXPECT_STREQ(v.toString().getBuffer(), "5");
    SVariant copy(v);
    v = SString("neu");
    EXPECT_STREQ(copy.toString().getBuffer(), "5");
    EXPECT_STREQ(v.toString().getBuffer(), "neu");
    v.clear();
    EXPECT_EQ(v.getKind(), Kind::Empty);
    EXPECT_STREQ(v.toString().getBuffer(), "");
}

}  // namespace
