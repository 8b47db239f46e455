// The forms in which a source directive's compiler and linker options reach a build tool.
#pragma once

#include <string>
#include <vector>

#include "KIV_UTIL/SString.h"

// Directive options are data, not command lines. Each tool (avr-gcc, avr-as, avr-ld, avra)
// takes only the forms of its own table: flags, and options whose value has a known form,
// none of which loads code into a tool or writes a file outside the source's folder. What a
// table does not hold is refused, whatever it would do; avr-gcc's options for its linker,
// assembler and preprocessor (-Wl, -Xlinker, -Wa, -Wp) are judged by those tools' tables.
class SourceOptions {
public:
    // "" when the tool (a path or name) takes every option; else the first refused one as
    // written, with its value when that stands apart.
    static SString refused(const SString& tool, const std::vector<std::string>& options);
};
