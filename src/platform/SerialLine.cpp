// termios2 through ioctl only: <asm/termbits.h> gives BOTHER and cannot be mixed with <termios.h>.
#include "platform/SerialLine.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

static_assert(sizeof(termios2) <= 64, "saved settings buffer");

struct Rate {
    int baud;
    speed_t code;
};

const Rate rates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

int errnoOf(int result)
{
    return result < 0 ? errno : 0;
}

}  // namespace

SerialLine::~SerialLine()
{
    close(true);
}

int SerialLine::open(const std::string& path)
{
    if (fd >= 0)
        return EBUSY;
    int handle = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return errno;
    termios2 settings;
    int error = 0;
    if (ioctl(handle, TCGETS2, &settings) < 0)
        error = errno == EINVAL ? ENOTTY : errno;
    else if (flock(handle, LOCK_EX | LOCK_NB) < 0)
        error = errno == EWOULDBLOCK ? EBUSY : errno;
    else if (ioctl(handle, TIOCEXCL) < 0)
        error = errno;
    if (error) {
        ::close(handle);
        return error;
    }
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        error = errno;
        ::close(handle);
        return error;
    }
    std::memcpy(saved, &settings, sizeof settings);
    savedValid = true;
    fd = handle;
    return 0;
}

void SerialLine::close(bool keepSettings)
{
    if (fd < 0)
        return;
    if (!keepSettings && savedValid)
        ioctl(fd, TCSETS2, saved);
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    ::close(wakeFd);
    fd = wakeFd = -1;
    savedValid = false;
}

int SerialLine::checkRequest(int baudRate, int parity, int dataBits, int stopBits)
{
    if (dataBits < 5 || dataBits > 8)
        return DataBits;
    if (parity < None || parity > Space)
        return ParityMode;
    if (stopBits == OneAndHalf ? dataBits != 5 : stopBits != One && stopBits != Two)
        return StopBitsMode;
    if (baudRate <= 0)
        return BaudRate;
    return Accepted;
}

int SerialLine::configure(int baudRate, int parity, int dataBits, int stopBits)
{
    if (fd < 0)
        return EBADF;
    if (int refused = checkRequest(baudRate, parity, dataBits, stopBits))
        return refused;
    termios2 t;
    if (ioctl(fd, TCGETS2, &t) < 0)
        return errno;
    // Raw: no translation, no echo, no signals, no flow control.
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | CIBAUD);
    t.c_cflag |= CREAD | CLOCAL | (dataBits == 5 ? CS5 : dataBits == 6 ? CS6 : dataBits == 7 ? CS7 : CS8);
    if (parity != None)
        t.c_cflag |= PARENB;
    if (parity == Odd || parity == Mark)
        t.c_cflag |= PARODD;
    if (parity == Mark || parity == Space)
        t.c_cflag |= CMSPAR;
    if (stopBits != One)
        t.c_cflag |= CSTOPB;
    speed_t code = BOTHER;
    for (const Rate& r : rates)
        if (r.baud == baudRate)
            code = r.code;
    t.c_cflag |= code;
    t.c_ispeed = t.c_ospeed = static_cast<speed_t>(baudRate);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (ioctl(fd, TCSETS2, &t) < 0)
        return errno == EINVAL ? BaudRate : errno;
    // A driver drops what it cannot do without an error; mark and space parity are the
    // requests that many lines (pseudo-terminals among them) cannot keep.
    if (parity == Mark || parity == Space) {
        termios2 back;
        if (ioctl(fd, TCGETS2, &back) < 0)
            return errno;
        if ((back.c_cflag & (PARENB | CMSPAR)) != (PARENB | CMSPAR))
            return ParityMode;
    }
    return 0;
}

int SerialLine::getBaudRate() const
{
    termios2 t;
    if (fd < 0 || ioctl(fd, TCGETS2, &t) < 0)
        return -1;
    speed_t code = t.c_cflag & CBAUD;
    if (code == BOTHER)
        return static_cast<int>(t.c_ospeed);
    for (const Rate& r : rates)
        if (r.code == code)
            return r.baud;
    return -1;
}

int SerialLine::setModemLines(bool dtr, bool rts)
{
    if (fd < 0)
        return EBADF;
    int set = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
    int clear = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
    if (set && ioctl(fd, TIOCMBIS, &set) < 0)
        return errno;
    if (clear && ioctl(fd, TIOCMBIC, &clear) < 0)
        return errno;
    return 0;
}

int SerialLine::discard()
{
    return fd < 0 ? EBADF : errnoOf(ioctl(fd, TCFLSH, TCIOFLUSH));
}

int SerialLine::read(unsigned char* bytes, int size, int timeoutMs)
{
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int n = poll(fds, 2, timeoutMs);
    if (n < 0)
        return errno == EINTR ? 0 : -1;
    if (fds[1].revents & POLLIN) {
        uint64_t count;
        [[maybe_unused]] ssize_t drained = ::read(wakeFd, &count, sizeof count);
    }
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
        return 0;
    ssize_t got = ::read(fd, bytes, static_cast<size_t>(size));
    if (got < 0)
        return errno == EAGAIN || errno == EINTR ? 0 : -1;
    if (got == 0 && (fds[0].revents & POLLHUP)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(got);
}

void SerialLine::wake()
{
    uint64_t one = 1;
    if (wakeFd >= 0)
        [[maybe_unused]] ssize_t written = ::write(wakeFd, &one, sizeof one);
}

int SerialLine::write(const unsigned char* bytes, int count, int timeoutMs)
{
    if (fd < 0)
        return EBADF;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, bytes + done, static_cast<size_t>(count - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return errno;
        // The line's queue is full: wait until it takes more, or the time is up.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return ETIMEDOUT;
        pollfd p = {fd, POLLOUT, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return errno;
    }
    return 0;
}

}  // namespace platform
