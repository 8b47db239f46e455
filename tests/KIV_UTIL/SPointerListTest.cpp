// Pointer list: the slot block's capacity rule, range-error boxes, search, removal and sorting.
#include <gtest/gtest.h>

#include "KIV_UTIL/SPointerList.h"
#include "support/BoxRecorder.h"

namespace {

struct ProbedList : SPointerList {
    int slots() const { return capacity; }
};

void* at(int n)
{
    static char cells[16];
    return &cells[n];
}

TEST(SPointerList, CapacityGrowsBy101AndShrinksWithMoreThan150Spare)
{
    ProbedList list;
    EXPECT_EQ(list.slots(), 10);
    for (int i = 0; i < 9; ++i)
        list.add(at(0), 0);
    EXPECT_EQ(list.slots(), 10);
    list.add(at(0), 0);
    EXPECT_EQ(list.slots(), 111);
    while (list.getCount() < 110)
        list.add();
    EXPECT_EQ(list.slots(), 111);
    list.add();
    EXPECT_EQ(list.slots(), 212);

    while (list.getCount() > 62)
        list.removeAt(list.getCount() - 1);
    EXPECT_EQ(list.slots(), 212);
    list.removeAt(0);
    EXPECT_EQ(list.getCount(), 61);
    EXPECT_EQ(list.slots(), 162);
}

// Emptied one item at a time from the front, every removal would move all later slots (4 TB for a
// million items) and the block would shrink by 50 slots again and again, to 120 slots here. It is
// emptied at once and left with the slots of an empty list.
TEST(SPointerList, RemoveAllEmptiesTheListAtOnce)
{
    ProbedList list;
    for (int i = 0; i < 1000; ++i)
        list.add(at(i % 16), 0);
    EXPECT_EQ(list.slots(), 1020);
    list.removeAll();
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.slots(), 101);
    list.add(at(1), 0);
    EXPECT_EQ(list.getAt(0), at(1));
}

TEST(SPointerList, BadIndexesShowTheRangeBoxAndChangeNothing)
{
    BoxRecorder recorder;
    SPointerList list;
    list.add(at(1), 0);
    list.add(at(2), 0);
    list.add(at(3), 0);

    EXPECT_EQ(list.getAt(-1), at(1));
    EXPECT_EQ(recorder.take(), rangeText("SPointerList", "getAt", -1, 2));
    EXPECT_EQ(list[5], at(3));
    EXPECT_EQ(recorder.take(), rangeText("SPointerList", "getAt", 5, 2));
    EXPECT_EQ(list.setAt(3, at(9)), 0);
    EXPECT_EQ(recorder.take(), rangeText("SPointerList", "getAt", 3, 2));
    EXPECT_EQ(list.insertAt(4, at(9)), -1);
    EXPECT_EQ(recorder.take(), rangeText("SPointerList", "insertAt", 4, 2));
    list.removeAt(3);
    EXPECT_EQ(recorder.take(), rangeText("SPointerList", "removeAt", 3, 2));
    list.swap(0, 7);
    EXPECT_EQ(recorder.take(), "");

    ASSERT_EQ(list.getCount(), 3);
    EXPECT_EQ(list.getBuffer()[2], at(3));

    EXPECT_EQ(list.insertAt(3, at(4)), 3);
    EXPECT_EQ(list.insertAt(0), 0);
    EXPECT_EQ(list.getAt(0), nullptr);
    EXPECT_EQ(recorder.take(), "");

    SPointerList empty;
    empty.removeAt(0);
    EXPECT_EQ(recorder.take(), rangeText("SPointerList", "removeAt", 0, -1));
    EXPECT_EQ(empty.getAt(0), nullptr);
    EXPECT_EQ(recorder.take(), rangeText("SPointerList", "getAt", 0, -1));
}

TEST(SPointerList, SearchUniqueAddAndRemovalByValue)
{
    SPointerList list;
    EXPECT_EQ(list.add(at(1), 0), 0);
    EXPECT_EQ(list.add(at(2), 0), 1);
    EXPECT_EQ(list.add(at(1), 0), 2);
    EXPECT_EQ(list.add(at(2), 1), 1);
    EXPECT_EQ(list.getCount(), 3);
    EXPECT_EQ(list.find(at(1), 1), 2);
    EXPECT_EQ(list.find(at(3), 0), -1);

    list.add(at(1), 0);
    EXPECT_EQ(list.remove(at(1)), 3);
    ASSERT_EQ(list.getCount(), 1);
    EXPECT_EQ(list.getAt(0), at(2));
    EXPECT_EQ(list.compare(0, at(1)), 1);
    EXPECT_EQ(list.compare(0, at(2)), 0);
}

TEST(SPointerList, SortOrdersByAddressBothWays)
{
    SPointerList list;
    for (int n : {5, 1, 9, 3, 3, 7, 0})
        list.add(at(n), 0);
    list.sort(1);
    for (int i = 1; i < list.getCount(); ++i)
        EXPECT_LE(list.compare(i - 1, i), 0);
    EXPECT_EQ(list.getAt(0), at(0));
    list.sort(-1);
    EXPECT_EQ(list.getAt(0), at(9));
    EXPECT_EQ(list.getAt(6), at(0));

    SPointerList single;
    single.add(at(4), 0);
    single.sort(1);
    EXPECT_EQ(single.getAt(0), at(4));
}

}  // namespace
