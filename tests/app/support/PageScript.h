// Scripts run in a page of the program, for the IDE's suites.
#pragma once

#include <string>

#include "KIV_UTIL/SPoint.h"

class SIEControl;

// These live in a library of their own: a test program that handles DOM objects itself would
// export the checked copy of the shared-pointer code that the web engine then calls.
namespace pagescript {

// text as a script's string literal.
std::string quote(const std::string& text);
// The value of a script run in the page, as text.
std::string run(SIEControl& page, const std::string& code);
// The screen point in the middle of the first element the selector finds (of its first line, when
// it wraps); (-1, -1) for none.
SPoint centreOf(SIEControl& page, const std::string& selector);

}  // namespace pagescript
