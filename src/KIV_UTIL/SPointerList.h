// List of pointers that belong to others: the list never frees what they point to.
#pragma once

#include "KIV_UTIL/SComparableList.h"

class SPointerList : public SComparableList<void*, false> {
public:
    SPointerList();
    ~SPointerList() override;

    const char* className() const override;

    // Pointers compare as unsigned addresses.
    int compare(int i, void* value) override;
    int compare(int i, int j);
};
