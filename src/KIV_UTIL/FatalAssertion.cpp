// Assertion report and abort for exhausted memory.
#include "KIV_UTIL/FatalAssertion.h"

#include <cstdio>
#include <cstdlib>

void fatalAssertion(const char* expression, const char* module, int line)
{
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, module, line);
    std::abort();
}
