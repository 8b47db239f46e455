// An integer range such as a scroll bar's positions; constructed minimum first, kept maximum first.
#include "KIV_UTIL/SRange.h"

void SRange::parse(const SString& text, const SString& separator)
{
    int at = text.find(separator);
    if (at < 0) {
        min = text.toInt();
        max = 0;
        return;
    }
    min = text.left(at).toInt();
    max = text.mid(at + separator.getLength()).toInt();
}
