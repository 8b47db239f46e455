// The rule cells of one editor line: cell i holds the colouring rule of character i.
#pragma once

#include "KIV_UTIL/SList.h"

class SceRul;

// The cells hold rule pointers that belong to the colouring thread's rule list, never owned.
// A line may hold fewer cells than characters (not coloured yet) or more (shortened since);
// readers take a missing cell or a null rule as plain text. Guarded by the line list's mutex.
class SceLineRules : public SList<SceRul*> {
public:
    SceLineRules();
    ~SceLineRules() override;

    const char* className() const override;
    virtual void onChange(int index);

    // The stored pointer itself; the index is not checked.
    SceRul*& getAt(int index) { return items[index]; }
    int setAt(int index, SceRul* rule);
    // The new cell holds null.
    int insertAt(int index);
    int insertAt(int index, SceRul* rule);
    int add();
    int add(SceRul* rule);
    // Appends count cells in one step: the block grows once, not once for every hundred cells.
    void append(SceRul* const* rules, int count);
    void removeAt(int index);
    void removeAll();

    // Null outside the cells and for an empty cell.
    SceRul* getRulAt(int column) const;
};
