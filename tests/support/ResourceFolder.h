// A program folder with a resource directory for a suite of framework windows, read from disk.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gui/SResources.h"
#include "platform/MessageBox.h"
#include "support/TempFolder.h"

class ResourceFolder {
public:
    // controlpos holds the skin the suite starts with.
    explicit ResourceFolder(const char* controlpos = "[Standard-Styles]\r\n")
    {
        mkdir((program.path + "/KIV-Resourcen").c_str(), 0700);
        std::ofstream(program.path + "/KIV-Resourcen/controlpos.ini") << controlpos;
        resourceArchiveMarker[10] = '0';
        globalResources.setProgramDirectory(program.path.c_str());
        // An ini file that an earlier suite's object still holds is reported, not waited on.
        setMessageBoxPresenter([](const MessageBoxRequest&) { return IDOK; });
        globalResources.init();
        setMessageBoxPresenter(nullptr);
        resourceArchiveMarker[10] = '1';
    }
    // The folder goes before the global resources object saves its files at exit.
    ~ResourceFolder()
    {
        std::string folder = program.path + "/KIV-Resourcen/";
        globalResources.controlPositions.open((folder + "controlpos.ini").c_str(), 0, 1);
        globalResources.resourceIni.open((folder + "resource.ini").c_str(), 0, 1);
    }

    const std::string& path() const { return program.path; }

private:
    TempFolder program;
};

// Copies the program's button images from the source tree into the resource folder in use.
inline void copySourceImages()
{
    namespace fs = std::filesystem;
    fs::path source = std::string(PENDRIX_SOURCE_DIR) + "/resources";
    fs::path target = fs::path(static_cast<const char*>(globalResources.getFile("resource.ini"))).parent_path();
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        if (entry.path().extension() == ".bmp")
            fs::copy_file(entry.path(), target / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
}
