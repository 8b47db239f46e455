// The resources of a test program: a folder of its own, into which a test puts the avr.cxf it wants.
#pragma once

#include <filesystem>
#include <string>

#include "KIV_SYSTEM/SKompress.h"
#include "gui/SResources.h"
#include "support/TempFolder.h"

// The build's generated MCU database.
inline std::string generatedMcuDatabase()
{
    return std::string(PENDRIX_GENERATED_RESOURCES) + "/avr.cxf";
}

// The resources object in folder mode over "KIV-Resourcen" of a program folder made for this run.
inline const std::string& resourceFolder()
{
    static TempFolder program;
    static const std::string folder = program.path + "/KIV-Resourcen/";
    // Read again on every call: a suite in between may have pointed the resources elsewhere.
    resourceArchiveMarker[10] = '0';
    globalResources.setProgramDirectory(program.path.c_str());
    globalResources.init();
    resourceArchiveMarker[10] = '1';
    // The folder is gone before the global object saves its records at exit.
    globalResources.resourceIni.open((folder + "resource.ini").c_str(), 0, 1);
    return folder;
}

// Puts the file (or nothing, for "") in place as the resource avr.cxf.
inline void useMcuDatabase(const std::string& source)
{
    std::string target = resourceFolder() + "avr.cxf";
    std::filesystem::remove(target);
    if (!source.empty())
        std::filesystem::copy_file(source, target);
}

// Puts XML text, compressed as avr.cxf is, in place as the resource avr.cxf.
inline void useMcuDatabaseText(const std::string& xml)
{
    SKompress kompress;
    SMem& packed = kompress.compress(xml.data(), int(xml.size()));
    writeBytes(resourceFolder() + "avr.cxf",
               std::string(reinterpret_cast<const char*>(packed.getBuffer()), size_t(packed.getSize())));
}
