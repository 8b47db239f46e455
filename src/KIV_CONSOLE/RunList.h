// The queue of a run list: owned entries, first to run first.
#pragma once

#include "KIV_CONSOLE/RunEntry.h"
#include "KIV_UTIL/TypedList.h"

class RunList : public TypedList<RunEntry> {
public:
    RunList();
    ~RunList() override;

    const char* className() const override;
};
