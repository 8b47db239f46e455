// A width and a height; constructed width first, kept height first.
#include "KIV_UTIL/SSize.h"

void SSize::parse(const SString& text, const SString& separator)
{
    SString rest(text);
    width = rest.cutToken(separator).toInt();
    height = rest.cutToken(separator).toInt();
}
