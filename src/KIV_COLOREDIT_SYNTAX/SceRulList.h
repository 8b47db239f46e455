// The rules of a syntax schema in the order of their sections; the first that matches wins.
#pragma once

#include "KIV_COLOREDIT_SYNTAX/SceRul.h"
#include "KIV_UTIL/TypedList.h"

class SFileIni;

class SceRulList : public TypedList<SceRul> {
public:
    SceRulList();
    ~SceRulList() override;
    const char* className() const override { return "SceRulList"; }

    // Replaces every rule by the sections whose names begin with "rul"; always 1.
    int load(SFileIni& ini);

    // The rule at byte pos: the open span continued, or the first rule in list order that matches.
    SceRul* match(SceRul* open, const char* text, int pos, int* length);
};
