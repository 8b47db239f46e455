// Wildcard search over a directory listing, and the recursive search that survives link loops.
#include "KIV_SYSTEM/SFileFind.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SStringList.h"

namespace {

bool hasWildcard(const std::string& text)
{
    return text.find_first_of("*?") != std::string::npos;
}

bool matchWildcard(const char* pattern, const char* name)
{
    // Backtracking to the last "*" suffices for patterns of "*" and "?" alone.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' || (*pattern && *pattern != '*' && *pattern == *name)) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// As on the system the patterns come from, a final ".*" may also match no extension at all.
bool matches(const std::string& pattern, const char* name)
{
    if (matchWildcard(pattern.c_str(), name))
        return true;
    size_t length = pattern.size();
    return length >= 2 && pattern.compare(length - 2, 2, ".*") == 0 && !std::strchr(name, '.') &&
           matchWildcard(pattern.substr(0, length - 2).c_str(), name);
}

}

SFileFind::SFileFind() = default;

SFileFind::~SFileFind() = default;

int SFileFind::findFirst(const SString& searchPattern)
{
    pattern = searchPattern;
    int slash = searchPattern.findReverse('/');
    directory = slash < 0 ? SString() : slash == 0 ? SString("/") : searchPattern.left(slash);
    std::string folder = directory.isEmpty() ? "." : directory.getBuffer();
    std::string namePattern = searchPattern.getBuffer() + slash + 1;
    names.clear();
    next = 0;
    if (namePattern.empty())
        return 0;
    if (!hasWildcard(namePattern)) {
        names.push_back(namePattern);
        return takeHit();
    }
    if (DIR* listing = opendir(folder.c_str())) {
        while (dirent* entry = readdir(listing))
            if (matches(namePattern, entry->d_name))
                names.push_back(entry->d_name);
        closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return takeHit();
}

int SFileFind::findNext()
{
    return takeHit();
}

int SFileFind::takeHit()
{
    std::string folder = directory.isEmpty() ? "." : directory.getBuffer();
    while (next < names.size()) {
        name = names[next++];
        std::string path = folder + "/" + name;
        // A link counts as what it names; a broken link as a file of its own.
        struct statx info;
        if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0 &&
            statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
            continue;
        attributes = 0;
        if (S_ISDIR(info.stx_mode))
            attributes |= FILE_ATTRIBUTE_DIRECTORY;
        if (!(info.stx_mode & S_IWUSR))
            attributes |= FILE_ATTRIBUTE_READONLY;
        if (name[0] == '.' && !isDots())
            attributes |= FILE_ATTRIBUTE_HIDDEN;
        writeTime = info.stx_mtime.tv_sec;
        creationTime = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec;
        size = static_cast<unsigned int>(info.stx_size);
        return 1;
    }
    return 0;
}

SString SFileFind::getName() const
{
    // A file name is data: taken as bytes, never translated.
    return SString::fromBytes(name.data(), static_cast<int>(name.size()));
}

SString SFileFind::getPath() const
{
    if (directory.isEmpty())
        return SFileSystem::getFullPath(name.c_str());
    return SFileSystem::getFullPath(directory + "/" + name.c_str());
}

int SFileFind::isDots() const
{
    return name == "." || name == "..";
}

int SFileFind::exists(const SString& pathOrPattern)
{
    SFileFind find;
    return find.findFirst(pathOrPattern);
}

int SFileFind::findAll(const SString& directory, SStringList& list, const SString& pattern)
{
    std::vector<std::pair<dev_t, ino_t>> ancestors;
    return findAllBelow(directory, list, pattern, ancestors);
}

int SFileFind::findAllBelow(const SString& directory, SStringList& list, const SString& pattern,
                            std::vector<std::pair<dev_t, ino_t>>& ancestors)
{
    struct stat info;
    if (stat(directory, &info) != 0)
        return 0;
    std::pair<dev_t, ino_t> self{info.st_dev, info.st_ino};
    // A folder that is its own ancestor was reached through a link loop.
    if (std::find(ancestors.begin(), ancestors.end(), self) != ancestors.end())
        return 0;
    ancestors.push_back(self);
    int before = list.getCount();
    std::string namePattern = pattern.getBuffer();
    SFileFind find;
    for (int found = find.findFirst(directory + "/*"); found; found = find.findNext()) {
        if (find.isDots())
            continue;
        if (find.isDirectory())
            findAllBelow(directory + "/" + find.name.c_str(), list, pattern, ancestors);
        else if (matches(namePattern, find.name.c_str()))
            list.add(find.getPath(), 0);
    }
    ancestors.pop_back();
    return list.getCount() - before;
}
