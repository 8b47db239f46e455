// A point in the integer coordinates of a device or window.
#include "KIV_UTIL/SPoint.h"

void SPoint::parse(SString text, const SString& separator)
{
    x = text.cutToken(separator).toInt();
    y = text.cutToken(separator).toInt();
}
