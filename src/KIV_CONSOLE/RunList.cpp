// The run-list queue.
#include "KIV_CONSOLE/RunList.h"

RunList::RunList() = default;

RunList::~RunList() = default;

const char* RunList::className() const
{
    return "RunList";
}
