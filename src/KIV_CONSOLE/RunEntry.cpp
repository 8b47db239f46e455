// A queued step of a run list.
#include "KIV_CONSOLE/RunEntry.h"

RunEntry::RunEntry() : stopOnError(1), function(nullptr), argument1(0), argument2(0), argument3(0) {}

RunEntry::RunEntry(const RunEntry& other) = default;

RunEntry& RunEntry::operator=(const RunEntry& other) = default;

RunEntry::~RunEntry() = default;

const char* RunEntry::getClassName() const
{
    return className();
}

const char* RunEntry::className() const
{
    return "RunEntry";
}
