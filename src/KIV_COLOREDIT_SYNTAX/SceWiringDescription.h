// The board wiring a source describes: given directly, named in an ini file, or read from the head comments.
#pragma once

#include "KIV_UTIL/SString.h"

class SceColourLines;

// The editor's getWiringDescription works through this with its own lines. A description is
// a list of wire entries "a=b" joined by ",".
class SceWiringDescription {
public:
    // config: "wires=" + description, "file=" + name in [Files] of the resource iniFile, or the
    // language of the text ("s", "asm", "c"), whose head comments hold a "schaltung:" line
    // followed by key lines; keyPattern is a regular-expression fragment that matches one
    // connector name. A missing named description appends its message to errors.
    static SString getWiringDescription(const SceColourLines& lines, const SString& config, const SString& iniFile,
                                        const SString& keyPattern, SString& errors);

private:
    // The comment line with its marker and every character but letters, digits, "_", umlauts
    // and ":,;=|" taken out, and one "|" dropped at each end.
    static SString keepWiringCharacters(const SString& line);
};
