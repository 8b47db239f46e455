// Reading a whole file into memory.
#include "platform/FileBytes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace platform {

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

int readFileBytes(const char* path, size_t maxBytes, std::vector<uint8_t>* bytes)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file)
        return errno;
    // A regular file says its size, so a large one is refused unread; others are read up to the limit.
    struct stat info;
    if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<uintmax_t>(info.st_size) > maxBytes)
        return EFBIG;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes->insert(bytes->end(), buffer, buffer + got);
        if (bytes->size() > maxBytes)
            return EFBIG;
    }
    return std::ferror(file.get()) ? EIO : 0;
}

}  // namespace platform
