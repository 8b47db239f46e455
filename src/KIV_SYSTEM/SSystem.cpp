// Special folders over XDG, environment variables and errno texts.
#include "KIV_SYSTEM/SSystem.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SError.h"

namespace {

SString configHome()
{
    SString folder = SSystem::getEnvironmentVariable("XDG_CONFIG_HOME");
    if (folder.startsWith("/"))
        return folder;
    SString home = SSystem::getEnvironmentVariable("HOME");
    if (home.isEmpty())
        return SString();
    return home + "/.config";
}

// The first entry of XDG_CONFIG_DIRS is where the computer's settings belong.
SString configDirs()
{
    SString dirs = SSystem::getEnvironmentVariable("XDG_CONFIG_DIRS");
    SString first = dirs.cutToken(":");
    if (first.startsWith("/"))
        return first;
    return "/etc/xdg";
}

bool isDirectory(const SString& path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}

SString SSystem::getSpecialFolder(int csidl, int create)
{
    SString folder;
    if (csidl == CSIDL_APPDATA)
        folder = configHome();
    else if (csidl == CSIDL_COMMON_APPDATA)
        folder = configDirs();
    if (folder.isEmpty())
        return folder;
    while (folder.getLength() > 1 && folder.endsWith("/"))
        folder = folder.left(-1);
    if (isDirectory(folder))
        return folder;
    if (create && SFileSystem::createDirectory(folder, 1))
        return folder;
    return SString();
}

SString SSystem::getEnvironmentVariable(const SString& name)
{
    const char* value = std::getenv(name);
    SString result = value ? SString::fromBytes(value, static_cast<int>(std::strlen(value))) : SString();
    result.trim();
    return result;
}

SString SSystem::getErrorText(int code)
{
    SString text = error.getErrorText(code);
    if (text.isEmpty())
        return SString("Unbekannter Fehler ") + SString::fromInt(code, 1) + ".";
    return text;
}
