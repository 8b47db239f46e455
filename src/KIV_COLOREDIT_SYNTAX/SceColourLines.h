// The lines of one document as the colouring thread and the wiring description reach them.
#pragma once

#include <mutex>

#include "KIV_UTIL/SString.h"

class SceRul;

// The editor's line list implements this, so the schema side needs nothing of the editor. The
// thread rules at the head of the line list hold: getMutex() guards every line's text and
// colouring fields and the colouring thread's rule set.
class SceColourLines {
public:
    // A line's colouring fields; the references hold while the mutex is held.
    struct Colouring {
        SceRul*& startRule;
        SceRul*& endRule;
        int& dirty;
    };

    virtual std::recursive_mutex& getMutex() const = 0;
    virtual int getLineCount() const = 0;
    // No index check: callers keep to 0..getLineCount()-1.
    virtual const SString& getLineText(int index) const = 0;
    virtual Colouring getColouring(int index) = 0;
    // The first line from first to before end that waits for colouring; end when none does. One
    // call for a batch of lines: the thread's search for work costs no call per line.
    virtual int findDirty(int first, int end) const = 0;
    // Stores the rules of the line's first count characters: cells are overwritten and appended,
    // never trimmed. 1 when a cell changed.
    virtual int setCells(int index, SceRul* const* rules, int count) = 0;
    // Every line lets go of its rules and waits for colouring (a schema load).
    virtual void forgetRules() = 0;

protected:
    ~SceColourLines() = default;
};
