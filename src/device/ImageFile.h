// Memory image files to burn: Intel HEX recognised by its content, raw bytes only from the raw kinds.
#pragma once

#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SString.h"

// A file is read as Intel HEX when its content is Intel HEX, whatever its name: a download
// saved as ".ihx" or ".txt" is burnt as the code it holds. Raw bytes are burnt only from the
// raw kinds (".bin", and ".eep" and ".tmp" that hold no HEX text); any other file that is no
// Intel HEX, and HEX text that does not parse, is refused rather than burnt as its characters.
class ImageFile {
public:
    enum Kind { Refused = 0, IntelHex, Raw };

    // The file's bytes into image as the kind returned; Refused with the German reason in
    // error (when given) for a file that is missing, unreadable or refused.
    static Kind read(const SString& path, SMem& image, SString* error = nullptr);
};
