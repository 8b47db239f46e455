// Lists of owned heap elements of one type, each change reported through onChange.
#pragma once

#include "KIV_UTIL/SList.h"

// A derived class names itself through className. getAt tests no range: callers keep to
// 0..count-1. Where T is a pointer, the element is a cell holding it: the cell is owned, the
// object it points to is not.
template <typename T>
class TypedList : public SList<T*> {
public:
    ~TypedList() override { removeAll(); }

    // index after a store or insertion, -1 after a removal.
    virtual void onChange(int) {}

    T& getAt(int index) { return *this->items[index]; }
    T& operator[](int index) { return getAt(index); }

    int setAt(int index, const T& value)
    {
        if (!this->checkIndex(index, this->count - 1, "getAt"))
            return 0;
        *this->items[index] = value;
        onChange(index);
        return 1;
    }

    int insertAt(int index)
    {
        if (!this->checkIndex(index, this->count, "insertAt"))
            return -1;
        T* element = new T();
        this->openSlot(index, element);
        onChange(index);
        return index;
    }

    int insertAt(int index, const T& value)
    {
        if (insertAt(index) < 0)
            return -1;
        setAt(index, value);
        onChange(index);
        return index;
    }

    int add()
    {
        int index = insertAt(this->count);
        onChange(index);
        return index;
    }

    int add(const T& value)
    {
        int index = add();
        setAt(index, value);
        return index;
    }

    void removeAt(int index)
    {
        if (!this->checkIndex(index, this->count - 1, "removeAt"))
            return;
        delete this->items[index];
        this->closeSlot(index);
        onChange(-1);
    }

    void removeAll()
    {
        while (this->count > 0)
            removeAt(0);
        onChange(-1);
    }

protected:
    TypedList() = default;
};
