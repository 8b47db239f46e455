// The data view's value ring: appending, trimming from the front, marks.
#include "DATA_DISPLAY/ValueList.h"

#include <cstddef>

ValueList::ValueList() : ring(10) {}

void ValueList::addByte(unsigned char byte, int mark)
{
    const int capacity = static_cast<int>(ring.size());
    if (count == capacity) {
        // Unrolled into a larger ring, oldest first.
        std::vector<Value> grown(static_cast<size_t>(capacity) * 2);
        for (int i = 0; i < count; ++i)
            grown[static_cast<size_t>(i)] = getAt(i);
        ring.swap(grown);
        head = 0;
    }
    ring[static_cast<size_t>((head + count) % static_cast<int>(ring.size()))] = Value(byte, mark);
    ++count;
    if (mark)
        mayHaveMarks = 1;
}

void ValueList::keepLast(int n)
{
    if (n < 0 || count <= n)
        return;
    head = (head + count - n) % static_cast<int>(ring.size());
    count = n;
}

void ValueList::removeAll()
{
    head = 0;
    count = 0;
}

void ValueList::clearMark(int index)
{
    if (index >= 0 && index < count) {
        getAt(index).mark = 0;
        return;
    }
    if (!mayHaveMarks)
        return;
    for (Value& value : ring)
        value.mark = 0;
    mayHaveMarks = 0;
}

void ValueList::setMark(int index)
{
    if (index >= 0 && index < count) {
        getAt(index).mark = 1;
        mayHaveMarks = 1;
    }
}
