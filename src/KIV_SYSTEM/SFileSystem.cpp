// Paths, the private temporary folder, file and directory operations, and program start.
#include "KIV_SYSTEM/SFileSystem.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SMem.h"
#include "KIV_SYSTEM/SSystem.h"
#include "KIV_UTIL/SError.h"
#include "KIV_UTIL/SStringList.h"
#include "platform/ChildProcess.h"
#include "platform/CommandLine.h"
#include "platform/MainContext.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/UiThread.h"


namespace {

bool isDirectory(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The private temporary folder: made once per process, removed by the process that made it.
std::mutex tempMutex;
std::string tempFolder;
pid_t tempOwner = 0;

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    std::remove(path);
    return 0;
}

void removeTempFolder()
{
    std::lock_guard<std::mutex> lock(tempMutex);
    if (!tempFolder.empty() && getpid() == tempOwner)
        nftw(tempFolder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// A program is an executable file the system itself runs: a binary or a script with "#!".
// Any other file, executable bit or not, is a document.
bool isProgramFile(const SString& path)
{
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || access(path, X_OK) != 0)
        return false;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char start[4] = {};
    ssize_t got = ::read(fd, start, sizeof start);
    ::close(fd);
    return (got >= 2 && start[0] == '#' && start[1] == '!') || (got == 4 && std::memcmp(start, "\x7f" "ELF", 4) == 0);
}

// "scheme:..." with a scheme of two or more characters is an address, not a path.
bool isAddress(const SString& text)
{
    int colon = text.find(':');
    if (colon < 2 || !std::isalpha(text.getAt(0)))
        return false;
    for (int i = 1; i < colon; ++i) {
        int c = text.getAt(i);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// The program as one argument: trimmed, without one pair of enclosing quotes.
SString programArgument(const SString& program)
{
    SString name = program;
    name.trim();
    if (name.getLength() >= 2 && name.startsWith("\"") && name.endsWith("\""))
        name = name.mid(1, name.getLength() - 2);
    return name;
}

std::vector<std::string> argumentVector(const SString& program, const SString& parameters)
{
    std::vector<std::string> argv{program.getBuffer()};
    for (std::string& argument : SFileSystem::commandArguments(parameters))
        argv.push_back(std::move(argument));
    return argv;
}

void reportRunFailure(const SString& reason, const SString& commandLine, SString* errorOut)
{
    if (errorOut) {
        if (errorOut->isEmpty())
            *errorOut = reason;
        return;
    }
    error.show(SString("Fehler bei SFileSystem:run(..)\r\n") + reason + "\r\n" + commandLine, 0, "Fehler !",
               MB_ICONERROR);
}

// Backslash escapes of a desktop entry's values.
SString entryValue(const SString& text)
{
    SString value = text;
    value.replace("\\", "\\\\");
    value.replace("\n", "\\n");
    value.replace("\r", "\\r");
    value.replace("\t", "\\t");
    return value;
}

// One argument of a desktop entry's Exec key, quoted as that format asks.
SString execArgument(const SString& argument)
{
    SString quoted = argument;
    quoted.replace("\\", "\\\\");
    quoted.replace("\"", "\\\"");
    quoted.replace("`", "\\`");
    quoted.replace("$", "\\$");
    quoted.replace("%", "%%");
    return SString("\"") + quoted + "\"";
}

}

namespace {

bool isExecutableFile(const SString& path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, X_OK) == 0;
}

}  // namespace

SString SFileSystem::findOnPath(const SString& name, const SString& searchPath)
{
    if (name.isEmpty() || name.find('/') >= 0)
        return "";
    SString rest = searchPath;
    while (!rest.isEmpty()) {
        SString folder = rest.cutToken(":");
        while (folder.getLength() > 1 && folder.endsWith("/"))
            folder = folder.left(folder.getLength() - 1);
        if (folder.startsWith("/") && isExecutableFile(folder + "/" + name))
            return folder;
    }
    return "";
}

SString SFileSystem::findTool(const SString& name, const SString& preferredFolder)
{
    if (name.isEmpty() || name.find('/') >= 0)
        return "";
    if (preferredFolder.startsWith("/") && isExecutableFile(preferredFolder + "/" + name))
        return preferredFolder + "/" + name;
    SString folder = findOnPath(name, SSystem::getEnvironmentVariable("PATH"));
    return folder.isEmpty() ? SString() : folder + "/" + name;
}

int SFileSystem::staysInside(const SString& path)
{
    if (path.startsWith("/"))
        return 0;
    SString rest = path;
    while (!rest.isEmpty()) {
        if (rest.cutToken("/") == "..")
            return 0;
    }
    return 1;
}

SString SFileSystem::getDirectory(const SString& path)
{
    int slash = path.findReverse('/');
    if (slash < 0)
        return SString();
    if (slash == 0)
        return "/";
    return path.left(slash);
}

SString SFileSystem::getFileName(const SString& path)
{
    return path.mid(path.findReverse('/') + 1);
}

SString SFileSystem::getFileTitle(const SString& path)
{
    SString name = getFileName(path);
    int dot = name.findReverse('.');
    return dot < 0 ? name : name.left(dot);
}

SString SFileSystem::getExtension(const SString& path)
{
    SString name = getFileName(path);
    int dot = name.findReverse('.');
    if (dot < 0)
        return SString();
    SString extension = name.mid(dot + 1);
    extension.trim();
    extension.toLower();
    return extension;
}

SString SFileSystem::getFileUrl(const SString& path)
{
    static const char hex[] = "0123456789ABCDEF";
    SString url = "file://";
    for (int i = 0; i < path.getLength(); ++i) {
        auto c = static_cast<unsigned char>(path.getBuffer()[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

SString SFileSystem::getFileStamp(const SString& path)
{
    struct stat info;
    if (path.isEmpty() || stat(path, &info) != 0)
        return SString();
    SString stamp;
    stamp.format("%llu:%llu:%lld:%lld.%09ld", static_cast<unsigned long long>(info.st_dev),
                 static_cast<unsigned long long>(info.st_ino), static_cast<long long>(info.st_size),
                 static_cast<long long>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec);
    return stamp;
}

SString SFileSystem::getFullPath(const SString& path)
{
    if (path.isEmpty())
        return SString();
    std::string text = path.getBuffer();
    if (text[0] != '/') {
        SString current = getCurrentDirectory();
        if (current.isEmpty())
            return SString();
        text = std::string(current.getBuffer()) + "/" + text;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string full;
    for (const std::string& part : parts)
        full += "/" + part;
    if (full.empty() || text.back() == '/')
        full += "/";
    return SString(full.c_str());
}

SString SFileSystem::getCurrentDirectory()
{
    char buffer[4096];
    return SString(getcwd(buffer, sizeof buffer) ? buffer : "");
}

SString SFileSystem::getProgramDirectory()
{
    std::vector<std::string> arguments = platform::commandLineArguments();
    SString directory = getDirectory(arguments.empty() ? SString() : SString(arguments[0].c_str()));
    return directory.isEmpty() ? getCurrentDirectory() : directory;
}

SString SFileSystem::getTempPath()
{
    std::lock_guard<std::mutex> lock(tempMutex);
    if (tempFolder.empty()) {
        SString base = SSystem::getEnvironmentVariable("TMPDIR");
        if (!base.startsWith("/") || !isDirectory(base))
            base = "/tmp";
        std::string pattern = std::string(base.getBuffer()) + "/pendrix-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return SString();
        tempFolder = pattern;
        tempOwner = getpid();
        std::atexit(removeTempFolder);
    }
    return SString((tempFolder + "/").c_str());
}

SString SFileSystem::createUniqueFile(const SString& folder, const SString& prefix)
{
    if (folder.isEmpty())
        return SString();
    std::string pattern = folder.getBuffer();
    if (pattern.back() != '/')
        pattern += "/";
    // Callers tell temporary files by their ".tmp" ending (read as Intel HEX).
    pattern += std::string(prefix.getBuffer()) + "XXXXXX.tmp";
    int fd = mkostemps(pattern.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return SString();
    ::close(fd);
    return SString(pattern.c_str());
}

SString SFileSystem::getTempFileName(const SString& prefix, int unique)
{
    SString folder = getTempPath();
    if (unique == 0)
        return createUniqueFile(folder, prefix);
    if (folder.isEmpty())
        return folder;
    char number[16];
    std::snprintf(number, sizeof number, "%X.tmp", static_cast<unsigned>(unique) & 0xFFFF);
    return folder + prefix + number;
}

int SFileSystem::deleteFile(const SString& path, int quiet)
{
    if (unlink(path) == 0)
        return 1;
    if (!quiet)
        error.show(SString("Fehler beim Löschen der Datei:\r\n") + path, errno, "Fehler !", MB_ICONERROR);
    return 0;
}

int SFileSystem::copyFile(const SString& source, const SString& target, int overwrite, int quiet)
{
    int ok = 0;
    int in = ::open(source, O_RDONLY | O_CLOEXEC);
    struct stat sourceInfo, targetInfo;
    if (in >= 0 && fstat(in, &sourceInfo) == 0) {
        if (S_ISDIR(sourceInfo.st_mode)) {
            errno = EISDIR;
        } else if (stat(target, &targetInfo) == 0 && targetInfo.st_dev == sourceInfo.st_dev &&
                   targetInfo.st_ino == sourceInfo.st_ino) {
            // Truncating the target would destroy the source.
            errno = overwrite ? EINVAL : EEXIST;
        } else {
            int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
            int out = ::open(target, flags, sourceInfo.st_mode & 0777);
            if (out >= 0) {
                ok = 1;
                char buffer[65536];
                for (;;) {
                    ssize_t got = ::read(in, buffer, sizeof buffer);
                    if (got < 0 && errno == EINTR)
                        continue;
                    if (got <= 0) {
                        ok = got == 0;
                        break;
                    }
                    for (ssize_t done = 0; ok && done < got;) {
                        ssize_t put = ::write(out, buffer + done, got - done);
                        if (put < 0 && errno != EINTR)
                            ok = 0;
                        else if (put > 0)
                            done += put;
                    }
                    if (!ok)
                        break;
                }
                int code = errno;
                if (::close(out) != 0 && ok) {
                    code = errno;
                    ok = 0;
                }
                if (!ok)
                    unlink(target);
                errno = code;
            }
        }
    }
    int code = errno;
    if (in >= 0)
        ::close(in);
    if (!ok && !quiet)
        error.show(SString("Fehler beim Kopieren der Datei:\r\n") + source + "\r\nnach\r\n" + target, code,
                   "Fehler !", MB_ICONERROR);
    return ok;
}

int SFileSystem::createDirectory(const SString& path, int quiet)
{
    int made = mkdir(path, 0777) == 0;
    int code = errno;
    if (!made && code == ENOENT) {
        int slash = path.findReverse('/');
        if (slash > 0) {
            if (createDirectory(path.left(slash), 1)) {
                made = mkdir(path, 0777) == 0;
                code = errno;
            } else {
                code = errno;
            }
        }
    }
    if (!made && code == EEXIST && isDirectory(path))
        made = 1;
    if (made)
        return 1;
    if (!quiet) {
        SString text = SString("Fehler beim Anlegen des Verzeichnisses:\r\n") + path + "\r\n" + SSystem::getErrorText(code);
        MessageBox(nullptr, text, "Fehler", MB_ICONERROR);
    }
    errno = code;
    return 0;
}

SString SFileSystem::getFileVersion(const SString& path, SString* errorOut)
{
    if (path.isEmpty() || access(path, F_OK) == 0)
        return SString();
    SString text = SString("[[MEMBBER]]: Fehler bei GetFileVersionInfoSize\r\n") + SSystem::getErrorText(errno);
    if (errorOut)
        *errorOut = text;
    else
        error.show(text, 0, "Fehler !", MB_ICONERROR);
    return SString();
}

std::vector<std::string> SFileSystem::commandArguments(const SString& parameters)
{
    std::vector<std::string> arguments;
    const char* text = parameters.getBuffer();
    int length = parameters.getLength();
    int pos = 0;
    for (;;) {
        while (pos < length && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
            ++pos;
        if (pos >= length)
            return arguments;
        std::string argument;
        bool quoted = false;
        for (; pos < length; ++pos) {
            char c = text[pos];
            if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
                break;
            if (c == '\\') {
                // Backslashes are literal unless a quote follows: then each pair gives one.
                int count = 0;
                while (pos < length && text[pos] == '\\') {
                    ++count;
                    ++pos;
                }
                if (pos < length && text[pos] == '"') {
                    argument.append(count / 2, '\\');
                    if (count % 2) {
                        argument += '"';
                        continue;
                    }
                    --pos;  // the quote is handled by the next round
                } else {
                    argument.append(count, '\\');
                    --pos;
                }
                continue;
            }
            if (c == '"') {
                // Two quotes inside a quoted part give one.
                if (quoted && pos + 1 < length && text[pos + 1] == '"') {
                    argument += '"';
                    ++pos;
                    continue;
                }
                quoted = !quoted;
                continue;
            }
            argument += c;
        }
        arguments.push_back(argument);
    }
}

SString SFileSystem::quoteArguments(SStringList& arguments)
{
    SString line;
    for (int i = 0; i < arguments.getCount(); ++i) {
        const SString& argument = arguments.getAt(i);
        if (i > 0)
            line += ' ';
        line += '"';
        int backslashes = 0;
        for (int j = 0; j < argument.getLength(); ++j) {
            char c = argument.getBuffer()[j];
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes count double in front of a quote, which itself is escaped.
            line.appendRepeated("\\", c == '"' ? 2 * backslashes + 1 : backslashes);
            backslashes = 0;
            line += c;
        }
        line.appendRepeated("\\", 2 * backslashes);
        line += '"';
    }
    return line;
}

int SFileSystem::run(const SString& program, const SString& parameters, const SString& directory,
                     unsigned short, SString* errorOut)
{
    std::string reason;
    bool started;
    if (isAddress(program)) {
        started = platform::openWithShell(program.getBuffer(), reason);
    } else {
        SString name = programArgument(program);
        std::string onPath = name.find('/') < 0 ? platform::ChildProcess::findProgram(name.getBuffer()) : "";
        if (!onPath.empty()) {
            // A bare name is a program on PATH, never one in the current or the given folder.
            started = platform::launchDetached(argumentVector(onPath.c_str(), parameters), directory.getBuffer(), reason);
        } else {
            SString file = name;
            if (!name.startsWith("/") && !directory.isEmpty() && access(directory + "/" + name, F_OK) == 0)
                file = directory + "/" + name;
            file = getFullPath(file);
            if (file.isEmpty() || access(file, F_OK) != 0) {
                started = false;
                reason = SSystem::getErrorText(ENOENT).getBuffer();
            } else if (name.find('/') >= 0 && isProgramFile(file)) {
                started = platform::launchDetached(argumentVector(file, parameters), directory.getBuffer(), reason);
            } else {
                // Documents go to the program the desktop opens them with; they are never run.
                started = platform::openWithShell(file.getBuffer(), reason);
            }
        }
    }
    if (started)
        return 1;
    reportRunFailure(reason.c_str(), program + " " + parameters, errorOut);
    return 0;
}

int SFileSystem::run(const SString& program, const SString& parameters, const SString& directory,
                     unsigned short, SString* errorOut, int timeoutSeconds, int* exitCode)
{
    SString folder = directory.isEmpty() ? getCurrentDirectory() : directory;
    if (errorOut)
        *errorOut = "";
    SString commandLine = program + " " + parameters;
    SString name = programArgument(program);
    // A relative path names a program seen from here, not from the child's folder.
    if (name.find('/') >= 0)
        name = getFullPath(name);
    platform::ChildProcess child;
    int code = child.spawn(argumentVector(name, parameters), folder.getBuffer(), nullptr);
    if (code != 0) {
        reportRunFailure(SSystem::getErrorText(code), commandLine, errorOut);
        return 0;
    }
    // The child's end wakes the wait; on the user-interface thread messages are dispatched meanwhile.
    // A time-out of no time or less ends the wait at once; a long one is cut to what the wait takes.
    int timeoutMs = static_cast<int>(std::clamp(timeoutSeconds * 1000LL, 0LL, static_cast<long long>(INT_MAX)));
    if (platform::isUiThread())
        platform::pumpMessagesUntil([&] { return child.poll(); }, timeoutMs);
    else
        child.waitForExit(timeoutMs);
    if (child.hasEnded()) {
        if (exitCode)
            *exitCode = child.getExitCode();
        return 1;
    }
    // A program that runs too long is left running.
    child.release();
    reportRunFailure(SString("TimeOut-Fehler bei der Ausführung von \r\n") + commandLine, commandLine, errorOut);
    return 0;
}

int SFileSystem::createShortcut(const SString& linkPath, const SString& target, const SString& description,
                                const SString& workingDirectory, const SString& iconPath, int)
{
    if (linkPath.isEmpty() || target.isEmpty())
        return 0;
    SString entry = "[Desktop Entry]\nType=Application\n";
    entry += SString("Name=") + entryValue(getFileTitle(linkPath)) + "\n";
    if (!description.isEmpty())
        entry += SString("Comment=") + entryValue(description) + "\n";
    entry += SString("Exec=") + entryValue(execArgument(target)) + "\n";
    if (!workingDirectory.isEmpty())
        entry += SString("Path=") + entryValue(workingDirectory) + "\n";
    if (!iconPath.isEmpty())
        entry += SString("Icon=") + entryValue(iconPath) + "\n";
    SString failure;
    if (!SFile::writeFile(linkPath, SMem(entry), &failure))
        return 0;
    // Desktops start only entries that are marked executable.
    return chmod(linkPath, 0755) == 0 ? 1 : 0;
}
