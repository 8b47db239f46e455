// A data view's values, oldest first, in a ring, so that dropping the oldest costs what is dropped.
#pragma once

#include <cstddef>
#include <vector>

#include "DATA_DISPLAY/Value.h"

// getAt tests no range: callers keep to 0 .. getCount() - 1.
class ValueList {
public:
    ValueList();
    ValueList(const ValueList&) = delete;
    ValueList& operator=(const ValueList&) = delete;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "ValueList"; }
    virtual ~ValueList() = default;

    int getCount() const { return count; }
    // A paint walks the whole list: no division per value.
    Value& getAt(int index)
    {
        const int at = head + index;
        return ring[static_cast<size_t>(at < static_cast<int>(ring.size()) ? at : at - static_cast<int>(ring.size()))];
    }

    void addByte(unsigned char byte, int mark);
    // Drops the oldest values until n are left; a negative n keeps all.
    void keepLast(int n);
    void removeAll();
    // An index outside the list clears every mark.
    void clearMark(int index);
    // An index outside the list changes nothing.
    void setMark(int index);

private:
    std::vector<Value> ring;
    int head = 0;
    int count = 0;
    // Set while a value may carry a mark: the views clear all marks at every poll, which then
    // costs nothing while nothing is highlighted.
    int mayHaveMarks = 0;
};
