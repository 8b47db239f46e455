// Resources from an empty program folder made once per run; absolute resource names are served as they stand.
#pragma once

#include <string>

#include "gui/SResources.h"
#include "support/TempFolder.h"

inline void readEmptyResources()
{
    static TempFolder programFolder;
    // Read again on every call: a suite in between may have pointed the resources elsewhere.
    resourceArchiveMarker[10] = '0';
    globalResources.setProgramDirectory(programFolder.path.c_str());
    globalResources.init();
    resourceArchiveMarker[10] = '1';
    // The folder is gone before the global object saves its records at exit.
    globalResources.resourceIni.open((programFolder.path + "/KIV-Resourcen/resource.ini").c_str(), 0, 1);
}
