// Language files (*.lng): reading one whole, in either encoding, into the localisation table.
#pragma once

#include "KIV_UTIL/SLanguage.h"
#include "KIV_UTIL/SString.h"

// A file is a run of entries "key=translation³³" with comment lines beginning ";" or "#"
// between them; SLanguage::load reads that text.
class SLanguageFile {
public:
    // The whole file as UTF-8: well-formed UTF-8 sequences stay, every other byte is taken as
    // Windows-1252. 1, or 0 when the file cannot be read (text is then unchanged).
    static int read(const SString& path, SString& text);
    // Reads the file and adds its entries to table; 0 when the file cannot be read.
    static int load(SLanguage& table, const SString& path);
};
