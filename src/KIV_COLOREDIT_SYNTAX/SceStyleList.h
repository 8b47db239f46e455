// The styles of a syntax schema by name, in the order of the [styles] section.
#pragma once

#include "KIV_COLOREDIT_SYNTAX/SceStyle.h"
#include "KIV_UTIL/SMap.h"

class SFileIni;

// Styles live in heap cells: a rule's pointer to a style (or to the default style) stays valid
// until the styles are loaded again.
class SceStyleList : public SMap<SString, SceStyle> {
public:
    SceStyleList();
    ~SceStyleList() override;
    const char* className() const override { return "SceStyleList"; }

    // Replaces every style by those of [styles]; always 1.
    int load(SFileIni& ini);

    // The stored style; for a missing name the default style, or with create set a copy of it
    // stored under that name.
    SceStyle* get(const SString& name, int create);
    // A missing name is appended with a default-constructed style.
    SceStyle& getOrAdd(const SString& name) { return (*this)[name]; }
    void remove(const SString& name) { removeKey(name); }
    SceStyle& getDefault() { return defaultValue; }
};
