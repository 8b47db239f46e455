// Lists whose items are compared: checked access, search, removal by value, unique append and sorting.
#pragma once

#include <type_traits>

#include "KIV_UTIL/SList.h"

// Owned false: each slot holds the item (pointers, numbers). Owned true: each slot holds a
// heap Item that the list makes on insertion and deletes on removal (strings).
template <typename Item, bool Owned>
class SComparableList : public SList<std::conditional_t<Owned, Item*, Item>> {
    using Base = SList<std::conditional_t<Owned, Item*, Item>>;

public:
    using Arg = std::conditional_t<Owned, const Item&, Item>;

    ~SComparableList() override { removeAll(); }

    // -1, 0 or 1: item i against value.
    virtual int compare(int i, Arg value) = 0;

    // A bad index shows the box and reads the nearest item.
    Item& getAt(int index)
    {
        if (!this->checkIndex(index, this->count - 1, "getAt")) {
            if (this->count == 0)
                return noItem();
            index = index < 0 ? 0 : this->count - 1;
        }
        return item(index);
    }
    Item& operator[](int index) { return getAt(index); }

    int setAt(int index, Arg value)
    {
        if (!this->checkIndex(index, this->count - 1, "getAt"))
            return 0;
        item(index) = value;
        return 1;
    }

    int insertAt(int index)
    {
        if (!this->checkIndex(index, this->count, "insertAt"))
            return -1;
        if constexpr (Owned)
            this->openSlot(index, new Item());
        else
            this->openSlot(index, Item());
        return index;
    }

    int insertAt(int index, Arg value)
    {
        if (insertAt(index) < 0)
            return -1;
        setAt(index, value);
        return index;
    }

    int add(Arg value, int unique = 0)
    {
        if (unique) {
            int found = find(value, 0);
            if (found >= 0)
                return found;
        }
        return insertAt(this->count, value);
    }

    int add() { return insertAt(this->count); }

    int find(Arg value, int start = 0)
    {
        for (int i = start; i < this->count; ++i)
            if (compare(i, value) == 0)
                return i;
        return -1;
    }

    int remove(Arg value)
    {
        int removed = 0;
        for (int i = this->count - 1; i >= 0; --i)
            if (compare(i, value) == 0) {
                removeAt(i);
                ++removed;
            }
        return removed;
    }

    void removeAt(int index)
    {
        if (!this->checkIndex(index, this->count - 1, "removeAt"))
            return;
        if constexpr (Owned)
            delete this->items[index];
        this->closeSlot(index);
    }

    // Items leave first to last, all at once: removing them one by one from the front would move
    // every later slot each time, at the square of the count.
    void removeAll()
    {
        if constexpr (Owned)
            for (int i = 0; i < this->count; ++i)
                delete this->items[i];
        this->count = 0;
        fitSlotBlock(this->items, this->capacity, 0);
    }

    void swap(int i, int j)
    {
        if (i < 0 || j < 0 || i >= this->count || j >= this->count)
            return;
        Item kept = getAt(i);
        setAt(i, getAt(j));
        setAt(j, kept);
    }

    // direction 1 ascending, -1 descending.
    void sort(int direction)
    {
        if (this->count >= 2)
            sortRange(0, this->count - 1, direction);
    }

protected:
    SComparableList() = default;
    SComparableList(const SComparableList&) = delete;

    Item& item(int index)
    {
        if constexpr (Owned)
            return *this->items[index];
        else
            return this->items[index];
    }

private:
    // What getAt refers to on an empty list: an empty item that belongs to no list.
    Item& noItem()
    {
        if constexpr (Owned) {
            static Item none;
            none = Item();
            return none;
        } else {
            this->items[0] = Item();
            return this->items[0];
        }
    }

    void sortRange(int lo, int hi, int direction)
    {
        Item pivot = item(lo + (hi - lo) / 2);
        int i = lo;
        int j = hi;
        while (i <= j) {
            while (compare(i, pivot) == -direction)
                ++i;
            while (compare(j, pivot) == direction)
                --j;
            if (i <= j) {
                swap(i, j);
                ++i;
                --j;
            }
        }
        if (lo < j)
            sortRange(lo, j, direction);
        if (i < hi)
            sortRange(i, hi, direction);
    }
};
