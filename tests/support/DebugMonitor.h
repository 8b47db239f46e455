// The monitor's side of the debug channel for tests: port 5001 of the loopback interface.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "KIV_SYSTEM/ReceiveBytes.h"

// Bound at once and listening on demand, so a test can also see a connection being refused.
class DebugMonitor {
public:
    DebugMonitor()
    {
        socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(5001);
        bound = bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    DebugMonitor(const DebugMonitor&) = delete;
    DebugMonitor& operator=(const DebugMonitor&) = delete;
    ~DebugMonitor()
    {
        if (peer >= 0)
            close(peer);
        close(socket);
    }
    bool listening() { return bound && listen(socket, 5) == 0; }

    // A connection attempt completes before connect returns, so one that was made is waiting now;
    // waitMs lets a connection made on another thread arrive.
    bool connectionWaiting(int waitMs = 0)
    {
        pollfd wait{socket, POLLIN, 0};
        return poll(&wait, 1, waitMs) > 0;
    }

    // Everything the channel sends until expected bytes arrived, at most 5 s.
    std::string receive(size_t expected)
    {
        if (peer < 0)
            peer = accept(socket, nullptr, nullptr);
        return receiveBytes(peer, expected);
    }

    bool bound = false;

private:
    int socket = -1;
    int peer = -1;
};
