// A schema text written to a temporary file and opened as an ini file, as the editor opens one.
#pragma once

#include <string>

#include "KIV_SYSTEM/SFileIni.h"
#include "support/TempFolder.h"

struct SchemaFile {
    TempFolder folder;
    std::string path;
    SFileIni ini;

    explicit SchemaFile(const std::string& text, const std::string& name = "test.syn")
    {
        path = folder / name;
        writeBytes(path, text);
        ini.open(path.c_str(), 0, 1);
    }
};
