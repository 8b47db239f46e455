// The parallel port over the ppdev ioctls.
#include "platform/ParallelPort.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Opens and claims the port, runs the access, releases and closes; 0 or an errno value.
template <typename Access>
int withClaimedPort(int index, Access access)
{
    // The one path to the device for probing, writing and reading; the callers differ only in the
    // access they pass.
    const int fd = ::open(ParallelPort::devicePath(index).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // errno is read at once, because the release and close below may overwrite it.
    int result = ioctl(fd, PPCLAIM) == 0 ? 0 : errno;
    if (result == 0) {
        // The access must return false with errno still set by its own ioctl.
        if (!access(fd))
            result = errno;
        ioctl(fd, PPRELEASE);
    }
    ::close(fd);
    return result;
}

}  // namespace

std::string ParallelPort::devicePath(int index)
{
    return "/dev/parport" + std::to_string(index);
}

int ParallelPort::probe(int index)
{
    // An access that does nothing leaves open and claim as the test.
    return withClaimedPort(index, [](int) { return true; });
}

int ParallelPort::writeData(int index, unsigned char value)
{
    return withClaimedPort(index, [value](int fd) { return ioctl(fd, PPWDATA, &value) == 0; });
}

int ParallelPort::readData(int index, unsigned char& value)
{
    // Stays 0 when open or claim fails, so value is overwritten even then.
    int data = 0;
    const int result = withClaimedPort(index, [&data](int fd) {
        unsigned char byte = 0;
        const bool ok = ioctl(fd, PPRDATA, &byte) == 0;
        data = byte;
        return ok;
    });
    value = static_cast<unsigned char>(data);
    return result;
}

}  // namespace platform
