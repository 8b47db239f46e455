// Reading what a peer sends over a test socket, with a deadline in place of a sleep.
#pragma once

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <string>

// Reads until count bytes or the peer's end arrived, waiting at most 5 s in all.
inline std::string receiveBytes(int fd, size_t count)
{
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.size() < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&wait, 1, int(left.count())) <= 0)
            break;
        char buffer[8192];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got.append(buffer, size_t(n));
    }
    return got;
}
