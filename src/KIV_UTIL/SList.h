// The slot block under every list and map: capacity rule, moving slots and the range-error box.
#pragma once

#include <cstdlib>
#include <cstring>

#include "KIV_UTIL/FatalAssertion.h"
#include "KIV_UTIL/SError.h"
#include "KIV_UTIL/SString.h"

// After the count has changed to n, a block holding fewer than n + 1 or more than n + 150
// slots is reallocated to exactly n + 101: growth is linear and shrinking waits for 150 spare.
template <typename Slot>
void fitSlotBlock(Slot*& block, int& slots, int n)
{
    if (slots >= n + 1 && slots <= n + 150)
        return;
    auto* moved = static_cast<Slot*>(std::realloc(block, sizeof(Slot) * static_cast<size_t>(n + 101)));
    if (!moved)
        fatalAssertion("list", "KIV_UTIL/SList", __LINE__);
    block = moved;
    slots = n + 101;
}

// Slot is what one slot holds: the item itself (value lists) or a pointer to a heap element
// the derived list owns. Slots must be plain values: they are moved with memmove.
template <typename Slot>
class SList {
public:
    SList(const SList&) = delete;
    SList& operator=(const SList&) = delete;
    virtual ~SList() { std::free(items); }

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const = 0;

    int getCount() const { return count; }
    Slot* getBuffer() const { return items; }

protected:
    SList() : items(static_cast<Slot*>(std::calloc(10, sizeof(Slot)))), count(0), capacity(10)
    {
        if (!items)
            fatalAssertion("list", "KIV_UTIL/SList", __LINE__);
    }

    // Shows the range box of operation unless index lies in 0..last; true when it does.
    bool checkIndex(int index, int last, const char* operation) const
    {
        if (index >= 0 && index <= last)
            return true;
        SString text;
        text.format("Fehler in der Liste: %s.%s(..)\r\nEs wurde ein Element außerhalb des Bereiches "
                    "angefordert.\r\nAngefordert wurde: %d\r\nmöglich ist: 0...%d",
                    getClassName(), operation, index, count - 1);
        error.show(text, 0, "Fehler !", MB_ICONERROR);
        return false;
    }

    // Opens the slot at index (0..count) for value; later slots move up.
    void openSlot(int index, Slot value)
    {
        fitSlotBlock(items, capacity, count + 1);
        std::memmove(items + index + 1, items + index, sizeof(Slot) * static_cast<size_t>(count - index));
        items[index] = value;
        ++count;
    }

    // Closes the slot at index (0..count-1); later slots move down.
    void closeSlot(int index)
    {
        std::memmove(items + index, items + index + 1, sizeof(Slot) * static_cast<size_t>(count - index - 1));
        --count;
        fitSlotBlock(items, capacity, count);
    }

    Slot* items;
    int count;
    int capacity;  // in slots
};
