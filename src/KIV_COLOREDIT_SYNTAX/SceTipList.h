// The tooltips of one rule, in the order of their word lines; adding stores a copy.
#pragma once

#include "KIV_COLOREDIT_SYNTAX/SceTip.h"
#include "KIV_UTIL/TypedList.h"

class SceTipList : public TypedList<SceTip> {
public:
    SceTipList();
    ~SceTipList() override;
    const char* className() const override { return "SceTipList"; }
};
