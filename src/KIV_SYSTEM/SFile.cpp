// File object over a C stream; whole files are replaced through a new file beside the old one.
#include "KIV_SYSTEM/SFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SMem.h"
#include "KIV_SYSTEM/SSystem.h"
#include "KIV_UTIL/SError.h"
#include "KIV_UTIL/Utf8.h"
#include "platform/MessageBox.h"

namespace {

const char* const openCaption = "Fehler SFile::open(..)";

SString writeError(int code)
{
    return SString(SFile::writeErrorText) + SSystem::getErrorText(code);
}

// A name in the folder of target that no other file has; the file is made with O_EXCL so
// that the umask applies as for any new file.
int createBeside(const std::string& target, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "." + base + "." + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The whole content of fd from its start.
bool readWhole(int fd, std::string& content)
{
    char chunk[65536];
    for (off_t at = 0;;) {
        ssize_t got = pread(fd, chunk, sizeof chunk, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        content.append(chunk, static_cast<size_t>(got));
        at += got;
    }
}

// Writes length bytes of data at the start of fd; reached is how many of them are there, all of
// them or as far as they got before errno's failure.
bool writeAt(int fd, const char* data, off_t length, off_t& reached)
{
    for (reached = 0; reached < length;) {
        ssize_t put = pwrite(fd, data + reached, static_cast<size_t>(length - reached), reached);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        reached += put;
    }
    return true;
}

// The file that path names once every link on the way is followed: for a link to a file not made
// yet, the name the last link points at, so that the link stays and the file is made there. ""
// with errno ELOOP for a ring of links.
std::string linkTarget(const std::string& path)
{
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved))
        return resolved;
    std::string name = path;
    // As many links as the kernel follows before it gives up.
    for (int hop = 0; hop < 40; ++hop) {
        char target[PATH_MAX];
        ssize_t length = readlink(name.c_str(), target, sizeof target - 1);
        if (length < 0)
            return name;
        target[length] = 0;
        size_t slash = name.rfind('/');
        name =
            target[0] == '/' || slash == std::string::npos ? std::string(target) : name.substr(0, slash + 1) + target;
    }
    errno = ELOOP;
    return std::string();
}

// The names in a list of extended attributes as listxattr gives it (list is listxattr or
// flistxattr bound to a file); false when it cannot be read. A file system without extended
// attributes lists none.
template <typename List>
bool attributeNames(List list, std::vector<std::string>& names)
{
    std::string all;
    for (;;) {
        ssize_t size = list(nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        all.resize(static_cast<size_t>(size));
        size = list(all.data(), all.size());
        if (size >= 0) {
            all.resize(static_cast<size_t>(size));
            break;
        }
        // The list grew in between.
        if (errno != ERANGE)
            return false;
    }
    for (size_t at = 0; at < all.size(); at += names.back().size() + 1)
        names.emplace_back(all.c_str() + at);
    return true;
}

// Gives the new file fd the rights and the extended attributes of the file at path, its access
// list among them (system.posix_acl_access), and takes away the attributes it got that the old
// one lacks (a folder's default access list); false when one of them cannot be read or set.
bool copyRightsAndAttributes(const std::string& path, int fd, mode_t mode)
{
    std::vector<std::string> theirs, ours;
    auto listTheirs = [&](char* buffer, size_t size) { return listxattr(path.c_str(), buffer, size); };
    auto listOurs = [&](char* buffer, size_t size) { return flistxattr(fd, buffer, size); };
    if (!attributeNames(listTheirs, theirs) || !attributeNames(listOurs, ours))
        return false;
    for (const std::string& name : ours)
        if (std::find(theirs.begin(), theirs.end(), name) == theirs.end() && fremovexattr(fd, name.c_str()) != 0)
            return false;
    // The mode first: an access list set afterwards keeps its mask, which the group bits of the
    // mode stand for while the file has one.
    if (fchmod(fd, mode & 07777) != 0)
        return false;
    for (const std::string& name : theirs) {
        std::string value;
        ssize_t size = 0;
        do {
            size = getxattr(path.c_str(), name.c_str(), nullptr, 0);
            value.resize(size > 0 ? static_cast<size_t>(size) : 0);
            if (size >= 0)
                size = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        } while (size < 0 && errno == ERANGE);
        if (size < 0 || fsetxattr(fd, name.c_str(), value.data(), static_cast<size_t>(size), 0) != 0)
            return false;
    }
    return true;
}
}

SFile::SFile() = default;

SFile::~SFile()
{
    close();
}

void SFile::fail(const SString& text, const char* caption, int quiet)
{
    errorText = text;
    if (!quiet)
        MessageBox(nullptr, errorText, caption, MB_ICONERROR);
}

int SFile::open(const SString& filePath, const SString& mode, int quiet)
{
    close();
    errorText = "";
    if (filePath.isEmpty()) {
        fail("Fehler beim öffnen der Datei, es wurde kein Dateiname übergeben.", openCaption, quiet);
        // What fopen of "" reports, so that callers read a cause from errno as after any failure.
        errno = ENOENT;
        return 0;
    }
    SString fullMode = mode;
    if (fullMode.find('t') < 0 && fullMode.find('b') < 0)
        fullMode += "b";
    stream = std::fopen(filePath, fullMode);
    // A folder opens as a stream here but holds no bytes to read.
    struct stat info;
    if (stream && fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(stream);
        stream = nullptr;
        errno = EISDIR;
    }
    if (!stream) {
        int code = errno;
        fail(SString("Fehler beim öffnen der Datei '") + filePath + "'\r\n" + SSystem::getErrorText(code),
             openCaption, quiet);
        errno = code;
        return 0;
    }
    path = SFileSystem::getFullPath(filePath);
    return 1;
}

int SFile::create(const SString& filePath, int quiet)
{
    return open(filePath, "w+b", quiet);
}

int SFile::clear()
{
    SString copy = path;
    close();
    return open(copy, "w+", 0);
}

int SFile::createTempFile(const SString& prefix, const SString& directory)
{
    close();
    SString folder = directory.isEmpty() ? SFileSystem::getTempPath() : directory;
    SString name = SFileSystem::createUniqueFile(folder, prefix);
    if (name.isEmpty())
        return 0;
    return create(name, 0);
}

void SFile::close()
{
    if (stream)
        std::fclose(stream);
    stream = nullptr;
    path = "";
}

int SFile::read(char* buffer, int length)
{
    if (!stream) {
        fail("Fehler beim lesen der Datei.\r\nDie Datei wurde noch nicht geöffnet.", "Fehler SFile::read(..)", 0);
        return 0;
    }
    if (length <= 0)
        return 0;
    size_t count = std::fread(buffer, 1, static_cast<size_t>(length), stream);
    if (std::ferror(stream)) {
        errorText = SSystem::getErrorText(errno);
        std::clearerr(stream);
        return 0;
    }
    return static_cast<int>(count);
}

SString SFile::readString(int length)
{
    SString text;
    if (stream && length == -1)
        length = getSize();
    if (stream && length > 0) {
        text.appendRepeated(" ", length);
        read(text.getBuffer(), length);
    }
    return text;
}

int SFile::write(const char* data, int length)
{
    errorText = "";
    if (!stream) {
        errorText = writeError(EBADF);
        return 0;
    }
    size_t count = length > 0 ? std::fwrite(data, 1, static_cast<size_t>(length), stream) : 0;
    if (count != static_cast<size_t>(length > 0 ? length : 0) || std::ferror(stream)) {
        errorText = writeError(errno);
        std::clearerr(stream);
        return 0;
    }
    return 1;
}

int SFile::write(const SString& text)
{
    return write(text.getBuffer(), text.getLength());
}

int SFile::seek(int offset, int origin)
{
    if (!stream) {
        errorText = SSystem::getErrorText(EBADF);
        return 0;
    }
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    if (origin == 2 && offset > 0)
        offset = -offset;
    if (std::fseek(stream, offset, whence) != 0) {
        errorText = SSystem::getErrorText(errno);
        return 0;
    }
    return 1;
}

int SFile::getPosition()
{
    errorText = "";
    long position = stream ? std::ftell(stream) : (errno = EBADF, -1L);
    if (position == -1) {
        errorText = SSystem::getErrorText(errno);
        return 0;
    }
    return static_cast<int>(position);
}

int SFile::getSize()
{
    if (!stream) {
        ::error.show("Fehler, SFile::getSize()\r\nDiese Funktion kann nur auf auf eine geöffnete Datei angewendet werden.",
                   0, "Fehler !", MB_ICONERROR);
        return 0;
    }
    long position = std::ftell(stream);
    std::fseek(stream, 0, SEEK_END);
    long size = std::ftell(stream);
    std::fseek(stream, position, SEEK_SET);
    // Sizes are ints: a larger file must not pass for a small one and be read in part.
    if (size > INT_MAX) {
        errorText = SSystem::getErrorText(EOVERFLOW);
        return 0;
    }
    return size < 0 ? 0 : static_cast<int>(size);
}

int SFile::setLength(int length)
{
    int result = seek(length, 0);
    if (!stream)
        return 0;
    std::fflush(stream);
    if (ftruncate(fileno(stream), length) != 0) {
        errorText = SSystem::getErrorText(errno);
        return 0;
    }
    return result;
}

SString SFile::getShortFileName() const
{
    return SFileSystem::getFileName(path);
}

void SFile::flushAll()
{
    std::fflush(nullptr);
}

int SFile::replaceFile(const SString& filePath, const char* data, int length, int quiet, SString* error)
{
    SFile file;
    int ok = file.replace(filePath, data, length, quiet);
    if (!ok && error)
        *error = file.errorText;
    return ok;
}

int SFile::replace(const SString& filePath, const char* data, int length, int quiet)
{
    // Through a link the link stays and the file it names gets the new content.
    std::string target = filePath.isEmpty() ? std::string() : linkTarget(filePath.getBuffer());
    if (!filePath.isEmpty() && target.empty()) {
        fail(SString("Fehler beim Anlegen der Datei '") + filePath + "'\r\n" + SSystem::getErrorText(errno),
             openCaption, quiet);
        return 0;
    }
    struct stat old;
    bool exists = !target.empty() && stat(target.c_str(), &old) == 0;
    if (filePath.isEmpty() || (exists && !S_ISREG(old.st_mode))) {
        // Devices and pipes cannot be replaced; they are written in place.
        if (!open(filePath, "w+b", quiet))
            return 0;
        int ok = write(data, length);
        if (ok && std::fflush(stream) != 0) {
            errorText = writeError(errno);
            ok = 0;
        }
        close();
        return ok;
    }
    if (exists && access(target.c_str(), W_OK) != 0) {
        fail(SString("Die Datei '") + filePath + "' ist schreibgeschützt.\r\n" + SSystem::getErrorText(errno),
             openCaption, quiet);
        return 0;
    }
    // A file with several names stays one file for all of them.
    if (exists && old.st_nlink > 1)
        return writeInPlace(filePath, target, data, length, quiet);
    std::string temporary;
    int fd = createBeside(target, temporary);
    if (fd < 0) {
        int code = errno;
        // The folder takes no new file, but the file itself may be written.
        if (exists && (code == EACCES || code == EPERM))
            return writeInPlace(filePath, target, data, length, quiet);
        fail(SString("Fehler beim Anlegen der Datei '") + filePath + "'\r\n" + SSystem::getErrorText(code), openCaption,
             quiet);
        return 0;
    }
    if (exists) {
        // The new file takes the old one's place, so it takes its owner, group, rights and
        // extended attributes too; where the user may not give it one of them, the old file is
        // written in place.
        struct stat made;
        bool sameOwner = fstat(fd, &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid;
        if ((!sameOwner && fchown(fd, old.st_uid, old.st_gid) != 0) ||
            !copyRightsAndAttributes(target, fd, old.st_mode)) {
            ::close(fd);
            unlink(temporary.c_str());
            return writeInPlace(filePath, target, data, length, quiet);
        }
    }
    int ok = writeAndCommit(fd, data, length) && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok && errorText.isEmpty())
        errorText = writeError(errno);
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

int SFile::writeInPlace(const SString& filePath, const std::string& target, const char* data, int length, int quiet)
{
    int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    std::string copy;
    if (fd < 0 || !readWhole(fd, copy)) {
        fail(SString("Fehler beim öffnen der Datei '") + filePath + "'\r\n" + SSystem::getErrorText(errno), openCaption,
             quiet);
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    // Nothing is cut off before the new content is written, so the old content's blocks stay
    // allocated and putting the copy back needs no new space on a full disk.
    off_t reached = 0, restored = 0, oldLength = static_cast<off_t>(copy.size());
    int ok = writeAt(fd, data, length, reached) && ftruncate(fd, length) == 0 && fsync(fd) == 0;
    if (!ok) {
        errorText = writeError(errno);
        // Only the bytes the write reached have changed, unless the file was cut to the new length.
        off_t changed = reached < length ? std::min(reached, oldLength) : oldLength;
        if (!writeAt(fd, copy.data(), changed, restored) || ftruncate(fd, oldLength) != 0 || fsync(fd) != 0)
            errorText += "\r\nDer alte Inhalt der Datei konnte nicht wiederhergestellt werden.";
    }
    if (::close(fd) != 0 && ok) {
        errorText = writeError(errno);
        ok = 0;
    }
    return ok;
}

int SFile::writeAndCommit(int fd, const char* data, int length)
{
    stream = fdopen(fd, "wb");
    if (!stream) {
        errorText = writeError(errno);
        ::close(fd);
        return 0;
    }
    int ok = write(data, length);
    if (ok && (std::fflush(stream) != 0 || fsync(fd) != 0)) {
        errorText = writeError(errno);
        ok = 0;
    }
    // Delayed write errors surface only here.
    int closed = std::fclose(stream);
    stream = nullptr;
    if (ok && closed != 0) {
        errorText = writeError(errno);
        ok = 0;
    }
    return ok;
}

int SFile::writeFile(const SString& filePath, const SMem& data, SString* error)
{
    return replaceFile(filePath, reinterpret_cast<const char*>(data.getBuffer()), data.getSize(),
                       error != nullptr, error);
}

int SFile::readFile(const SString& filePath, SMem& data, SString* error)
{
    SFile file;
    int ok = 0;
    if (file.open(filePath, "rb", error != nullptr)) {
        int size = file.getSize();
        data.setSize(size);
        char* buffer = reinterpret_cast<char*>(data.getBuffer());
        ok = file.errorText.isEmpty() && (size == 0 || file.read(buffer, size) == size);
        file.close();
    }
    if (!ok && error)
        *error = file.errorText;
    return ok;
}

int SFile::writeFile(const SString& filePath, const SString& text, SString* error)
{
    return replaceFile(filePath, text.getBuffer(), text.getLength(), error == nullptr, error);
}

SString SFile::readFile(const SString& filePath, SString* error)
{
    SFile file;
    SString text = file.open(filePath, "rb", error == nullptr) ? file.readString(-1) : SString();
    file.close();
    if (!file.errorText.isEmpty()) {
        text.remove(0, -1);
        if (error)
            *error = file.errorText;
    } else if (!utf8::isValid(text.getBuffer(), text.getLength())) {
        std::string converted = utf8::repaired(text.getBuffer(), text.getLength());
        text = SString::fromBytes(converted.data(), static_cast<int>(converted.size()));
    }
    return text;
}
