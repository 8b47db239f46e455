// The resources object: resource names to file paths, from the archive behind the program or the resource directories.
#pragma once

#include <mutex>

#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SStringList.h"

class SFile;

// A build whose marker ends in '0' never reads the archive and takes its resources from the
// directories on disk (11 characters; only the last one counts).
extern char resourceArchiveMarker[12];

// Archive mode: every entry of the archive was extracted into a private directory, removed again
// when the object is destroyed. Directory mode: resources come from "KIV-Resourcen" beside the
// program and the directories resource.ini lists; each resource served is recorded there.
// A resource is never looked up in the current working directory.
class SResources {
public:
    SResources();
    SResources(const SResources&) = delete;
    SResources& operator=(const SResources&) = delete;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SResources"; }
    virtual ~SResources();

    // Both are handed over by the application's start before init.
    void setProgramDirectory(const SString& directory) { programDirectory = directory; }
    void setArchivePath(const SString& path) { archivePath = path; }

    void init();
    // The path of the named resource; "" when there is none.
    SString getFile(const SString& name);
    SString getStyle(const SString& name);
    // 1 when the archive was read whole and every entry extracted.
    int readArchive();
    void addResourcePath(const SString& directory) { resourcePaths.add(directory); }
    void loadLanguage(const SString& languageCode);

    // controlpos.ini: control rectangles and the sections "Standard-Styles" and "Control-Styles".
    SFileIni controlPositions;
    int layouterAllowed = 1;
    // resource.ini: "StandardResourcePath", "usedResources" and values other parts read.
    SFileIni resourceIni;
    // The extraction directory of the archive; "" when nothing is extracted.
    SString tempDirectory;

private:
    // The reading steps of readArchive; each returns 0 with failure set when the archive is unusable.
    int findTrailer(SFile& archive, int size, SString& failure, int& trailerEnd, int& tooLong);
    int findBlocks(SFile& archive, int size, int trailerEnd, SString& failure, int& blocksStart);
    int extractEntries(SFile& archive, int blocksStart, int blocksEnd, SString& failure, SFile& extracted);
    void removeExtracted();
    SString ownResourceDirectory() const;
    // An absolute name that exists; relative names are never resolved against the working directory.
    static SString explicitPath(const SString& name);
    void recordUse(const SString& name);
    void openIni(SFileIni& ini, const char* name);
    void buildStyles();
    void readStyleSection(const char* section);

    SString programDirectory;
    SString archivePath;
    unsigned char archiveKey;
    SStringList resourcePaths;
    SMapStringToString styles;
    SMapStringToString extractedFiles;
    int archiveInUse = 0;
    int initialised = 0;
    // getFile records into resourceIni from the user-interface thread and from workers.
    std::mutex recordMutex;
};

// The program's resources object, called "globalResources" in its messages.
extern SResources globalResources;
