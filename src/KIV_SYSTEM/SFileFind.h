// Files and directories matching a wildcard pattern, one hit at a time, and the recursive search.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/STime.h"

class SStringList;

// Attribute bits of a hit.
constexpr unsigned int FILE_ATTRIBUTE_READONLY = 0x01;
constexpr unsigned int FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr unsigned int FILE_ATTRIBUTE_DIRECTORY = 0x10;

// Patterns take "*" and "?" in their last part only; "*.*" also matches names without a dot.
// Hits come in byte order of their names.
class SFileFind {
public:
    SFileFind();
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SFileFind"; }
    virtual ~SFileFind();

    int findFirst(const SString& pattern);
    int findNext();

    SString getName() const;
    // Directory part + "/" + name, made full.
    SString getPath() const;
    unsigned int getAttributes() const { return attributes; }
    int isDirectory() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0; }
    int isDots() const;
    STime getTime() const { return STime(writeTime); }
    STime getCreationTime() const { return STime(creationTime); }
    unsigned int getSize() const { return size; }

    static int exists(const SString& pathOrPattern);
    // Appends the full paths of the files matching pattern in directory and in every folder
    // below it; a folder reached again through a link loop is not entered twice.
    static int findAll(const SString& directory, SStringList& list, const SString& pattern);

private:
    // Makes names[next] the current hit; 0 when no name is left.
    int takeHit();
    static int findAllBelow(const SString& directory, SStringList& list, const SString& pattern,
                            std::vector<std::pair<dev_t, ino_t>>& ancestors);

    SString pattern;
    SString directory;
    // The names of the running search and the index of the next hit.
    std::vector<std::string> names;
    size_t next = 0;
    std::string name;
    unsigned int attributes = 0;
    int64_t writeTime = 0;
    int64_t creationTime = 0;
    unsigned int size = 0;
};
