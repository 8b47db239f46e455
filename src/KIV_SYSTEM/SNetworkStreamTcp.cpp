// TCP client and server over POSIX sockets.
#include "KIV_SYSTEM/SNetworkStreamTcp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "KIV_SYSTEM/SMem.h"
#include "KIV_SYSTEM/SSystem.h"

namespace {

constexpr int chunkSize = 1000;

}  // namespace

SNetworkStreamTcp::SNetworkStreamTcp()
{
    socketType = SOCK_STREAM;
}

const char* SNetworkStreamTcp::className() const
{
    return "SNetworkStreamTcp";
}

int SNetworkStreamTcp::openClient()
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = socketType;
    addrinfo* found = nullptr;
    // Takes host names and dotted addresses alike.
    int lookup = ::getaddrinfo(host, nullptr, &hints, &found);
    if (lookup != 0 || !found) {
        errorText = SString("Kann Server-Name/Adresse '") + host + "' nicht auflösen.\r\n" +
                    (lookup == EAI_SYSTEM ? SSystem::getErrorText(errno) : SString(gai_strerror(lookup)));
        closeConnection();
        return 0;
    }
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);

    int fd = ::socket(AF_INET, socketType | SOCK_CLOEXEC, 0);
    if (fd >= 0)
        connectedSocket = fd;
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        errorText = SString("Fehler beim Verbinden.\r\n") + SSystem::getErrorText(errno);
        closeConnection();
        return 0;
    }
    connected = 1;
    return 1;
}

int SNetworkStreamTcp::openServer()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (::inet_pton(AF_INET, host, &address.sin_addr) != 1)
        address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);

    int fd = ::socket(AF_INET, socketType | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        errorText = SString("socket(..) schlug fehl.\r\n") + SSystem::getErrorText(errno);
        closeConnection();
        return 0;
    }
    listenSocket = fd;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        errorText = SString("bind(..) schlug fehl.\r\n") + SSystem::getErrorText(errno);
        closeConnection();
        return 0;
    }
    if (::listen(fd, 5) != 0) {
        errorText = SString("listen(..) schlug fehl.\r\n") + SSystem::getErrorText(errno);
        closeConnection();
        return 0;
    }
    return 1;
}

int SNetworkStreamTcp::sendBytes(const void* bytes, int count)
{
    // A peer that has gone must give an error, not SIGPIPE.
    if (::send(connectedSocket, bytes, size_t(count), MSG_NOSIGNAL) < 0)
        return refuse("Daten konnten nicht gesendet werden.");
    return 1;
}

int SNetworkStreamTcp::write(const SString& text)
{
    return sendBytes(text.getBuffer(), text.getLength());
}

int SNetworkStreamTcp::write(const SMem& block)
{
    return sendBytes(block.getBuffer(), block.getSize());
}

template <typename Sink>
int SNetworkStreamTcp::receiveArrived(Sink sink)
{
    char chunk[chunkSize + 1];
    int result = 1;
    for (;;) {
        ssize_t got = ::recv(connectedSocket, chunk, chunkSize, MSG_DONTWAIT);
        if (got < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                status = "Fehler...";
                errorText = "Lesefehler";
                result = 0;
            }
            break;
        }
        if (got == 0)
            break;
        chunk[got] = 0;
        sink(chunk, int(got));
        if (got < chunkSize)
            break;
    }
    rearm(readArmed);
    return result;
}

SString SNetworkStreamTcp::read()
{
    SString text;
    if (!connected)
        return text;
    receiveArrived([&](const char* chunk, int) { text += chunk; });
    return text;
}

int SNetworkStreamTcp::read(SMem& block)
{
    block.setSize(0);
    if (!connected)
        return 0;
    return receiveArrived([&](const char* chunk, int count) { block.append(chunk, count); });
}
