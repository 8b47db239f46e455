// Lists of owned elements: change reports, element lifetime, pointer cells and the range boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIV_UTIL/TypedList.h"
#include "support/BoxRecorder.h"

namespace {

struct Element {
    static int alive;
    std::string name;
    Element() { ++alive; }
    Element(const Element& other) : name(other.name) { ++alive; }
    Element& operator=(const Element&) = default;
    ~Element() { --alive; }
};
int Element::alive = 0;

class ElementList : public TypedList<Element> {
public:
    std::vector<int> changes;
    void onChange(int index) override { changes.push_back(index); }
    const char* className() const override { return "ElementList"; }
};

class CellList : public TypedList<int*> {
public:
    const char* className() const override { return "CellList"; }
};

Element named(const std::string& name)
{
    Element element;
    element.name = name;
    return element;
}

TEST(TypedList, ChangesAreReportedOncePerStepOfEachOperation)
{
    ElementList list;
    EXPECT_EQ(list.add(named("a")), 0);
    EXPECT_EQ(list.changes, (std::vector<int>{0, 0, 0}));
    list.changes.clear();
    EXPECT_EQ(list.add(), 1);
    EXPECT_EQ(list.changes, (std::vector<int>{1, 1}));
    list.changes.clear();
    EXPECT_EQ(list.insertAt(0, named("first")), 0);
    EXPECT_EQ(list.changes, (std::vector<int>{0, 0, 0}));
    list.changes.clear();
    EXPECT_EQ(list.setAt(2, named("last")), 1);
    EXPECT_EQ(list.changes, (std::vector<int>{2}));
    EXPECT_EQ(list.getAt(0).name, "first");
    EXPECT_EQ(list[1].name, "a");
    EXPECT_EQ(list[2].name, "last");

    list.changes.clear();
    list.removeAll();
    EXPECT_EQ(list.changes, (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(list.getCount(), 0);
}

TEST(TypedList, TheListOwnsItsElementsButNotWhatCellsPointTo)
{
    {
        ElementList list;
        list.add(named("x"));
        list.add(named("y"));
        list.removeAt(0);
        EXPECT_EQ(Element::alive, 1);
        EXPECT_EQ(list.getAt(0).name, "y");
    }
    EXPECT_EQ(Element::alive, 0);

    int value = 7;
    CellList cells;
    cells.add();
    EXPECT_EQ(cells.getAt(0), nullptr);
    cells.setAt(0, &value);
    cells.removeAll();
    EXPECT_EQ(value, 7);
}

TEST(TypedList, BadIndexesShowTheBoxWithTheDerivedClassName)
{
    BoxRecorder recorder;
    ElementList list;
    list.add();
    EXPECT_EQ(list.setAt(1, named("z")), 0);
    EXPECT_EQ(recorder.take(), rangeText("ElementList", "getAt", 1, 0));
    EXPECT_EQ(list.insertAt(2), -1);
    EXPECT_EQ(recorder.take(), rangeText("ElementList", "insertAt", 2, 0));
    list.changes.clear();
    list.removeAt(-1);
    EXPECT_EQ(recorder.take(), rangeText("ElementList", "removeAt", -1, 0));
    EXPECT_TRUE(list.changes.empty());
    EXPECT_EQ(list.getCount(), 1);
}

}  // namespace
