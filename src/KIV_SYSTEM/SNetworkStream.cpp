// Socket connection state, opening and closing, and the event worker.
#include "KIV_SYSTEM/SNetworkStream.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/MessageQueue.h"

namespace {

constexpr int workerWaitMs = 200;

// Event codes of a socket notification, as the Windows socket library numbers them.
constexpr LPARAM notifyRead = 1;
constexpr LPARAM notifyAccept = 8;
constexpr LPARAM notifyClose = 32;

void closeSocket(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

}  // namespace

SNetworkStream::SNetworkStream() = default;

const char* SNetworkStream::className() const
{
    return "SNetworkStream";
}

SNetworkStream::~SNetworkStream()
{
    // The worker reads the fields of this object; it has to be gone before they are.
    endBeforeDestruction();
    closeSocket(listenSocket.exchange(-1));
    closeSocket(connectedSocket.exchange(-1));
    closeSocket(socketEvent);
}

int SNetworkStream::openClient()
{
    return 0;
}

int SNetworkStream::openServer()
{
    return 0;
}

SString SNetworkStream::read()
{
    return SString();
}

int SNetworkStream::write(const SString&)
{
    return 0;
}

void SNetworkStream::onRead() {}

void SNetworkStream::onWrite() {}

void SNetworkStream::onAccept() {}

void SNetworkStream::onClose() {}

int SNetworkStream::write(const SMem&)
{
    return 0;
}

int SNetworkStream::read(SMem&)
{
    return 0;
}

int SNetworkStream::createClient(HWND notify, int portNumber, const SString& hostName)
{
    if (connected)
        return refuse("SNetworkStream::createClient(..) : Fehler, Stream ist bereits verbunden.");
    if (listenSocket >= 0)
        return refuse("SNetworkStream::createClient(..) : Fehler, Stream ist bereits als Server gestartet.");
    int result = openAs(0, notify, portNumber, hostName);
    if (result)
        connected = 1;
    return result;
}

int SNetworkStream::createServer(HWND notify, int portNumber, const SString& hostName)
{
    if (connected)
        return refuse("SNetworkStream::createServer(..) : Fehler, Stream ist bereits verbunden.");
    return openAs(1, notify, portNumber, hostName);
}

int SNetworkStream::openAs(int asServer, HWND notify, int portNumber, const SString& hostName)
{
    server = asServer;
    notifyWindow = notify;
    port = static_cast<uint16_t>(portNumber);
    host = hostName;
    int result = asServer ? openServer() : openClient();
    if (result) {
        status = asServer ? "Server gestartet." : "Client verbunden.";
        // The window hears of read, accept and close through the worker.
        if (notifyWindow)
            startWorker();
    } else {
        status = "Fehler...";
        errorText = SString(asServer ? "Fehler beim Erzeugen eines TCP-Servers\r\n"
                                     : "Fehler beim Erzeugen eines TCP-Clients\r\n") +
                    errorText;
    }
    return result;
}

int SNetworkStream::refuse(const SString& text)
{
    errorText = text;
    status = "Fehler...";
    return 0;
}

int SNetworkStream::acceptClient()
{
    int client = ::accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return refuse("accept() schlug fehl.");
    closeSocket(connectedSocket.exchange(client));
    connected = 1;
    status = "Client akzeptiert.";
    rearm(readArmed);
    return 1;
}

void SNetworkStream::rearm(std::atomic<bool>& event)
{
    event = true;
    wakeWorker();
}

void SNetworkStream::wakeWorker()
{
    uint64_t one = 1;
    if (socketEvent >= 0 && ::write(socketEvent, &one, sizeof one) < 0) {
        // The counter is full, so the worker is woken anyway.
    }
}

void SNetworkStream::closeConnection()
{
    int listening = listenSocket.exchange(-1);
    int connection = connectedSocket.exchange(-1);
    if (isRunning()) {
        // The worker may be waiting on these descriptors: it leaves its wait and ends before they close.
        wakeWorker();
        terminate();
    }
    closeSocket(listening);
    closeSocket(connection);
    status = "Verbindung beendet.";
    connected = 0;
}

int SNetworkStream::startWorker()
{
    if (listenSocket < 0 && connectedSocket < 0)
        return 0;
    if (socketEvent < 0)
        socketEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (socketEvent < 0)
        return 0;
    readArmed = true;
    writeArmed = true;
    closeReported = false;
    return start();
}

int SNetworkStream::isConnected() const
{
    return connected;
}

int SNetworkStream::isConnectedTo(const SString& hostName, int portNumber) const
{
    return connected && host == hostName && (portNumber == -1 || portNumber == port) ? 1 : 0;
}

void SNetworkStream::onWorkThread()
{
    while ((listenSocket >= 0 || connectedSocket >= 0) && !isStopRequested()) {
        int connection = connectedSocket;
        bool listening = connection < 0;
        int fd = listening ? int(listenSocket) : connection;
        short wanted = 0;
        if (readArmed)
            wanted |= POLLIN;
        if (writeArmed && !listening)
            wanted |= POLLOUT;
        if (!listening)
            wanted |= POLLRDHUP;
        // After the close was reported the socket is left out, or its hang-up would wake every wait.
        pollfd waits[2] = {{socketEvent, POLLIN, 0}, {closeReported ? -1 : fd, wanted, 0}};
        int ready = ::poll(waits, 2, workerWaitMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (waits[0].revents) {
            // Something changed (a re-armed event, a closed connection): look again.
            uint64_t count;
            if (::read(socketEvent, &count, sizeof count) < 0) {}
            continue;
        }
        short events = waits[1].revents;
        if (listening) {
            if ((events & POLLIN) && readArmed.exchange(false)) {
                onAccept();
                notify(fd, notifyAccept);
            }
            continue;
        }
        int waiting = 0;
        if ((events & POLLIN) && ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0 && readArmed.exchange(false)) {
            onRead();
            notify(fd, notifyRead);
        }
        if ((events & POLLOUT) && writeArmed.exchange(false))
            onWrite();
        if ((events & (POLLRDHUP | POLLHUP | POLLERR)) && !closeReported.exchange(true)) {
            onClose();
            notify(fd, notifyClose);
        }
    }
}

void SNetworkStream::notify(int fd, LPARAM event)
{
    if (notifyWindow)
        PostMessage(notifyWindow, KIVM_SOCKET, static_cast<WPARAM>(fd), event);
}

void SNetworkStream::onThreadEnd()
{
    uint64_t count;
    if (::read(socketEvent, &count, sizeof count) < 0) {}
    readArmed = false;
    writeArmed = false;
}
