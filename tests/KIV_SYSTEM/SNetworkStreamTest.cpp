// TCP streams on the loopback interface: client and server roads, their errors and the event worker.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SMem.h"
#include "KIV_SYSTEM/ReceiveBytes.h"
#include "KIV_SYSTEM/SNetworkStreamTcp.h"
#include "gui/PrivateMessages.h"
#include "platform/MainContext.h"
#include "platform/UiThread.h"
#include "platform/WindowRecord.h"

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// A plain socket of the test, closed with the object.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int fd) : fd(fd) {}
    Fd(Fd&& other) : fd(other.fd) { other.fd = -1; }
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
};

// A listener on 127.0.0.1 with a port chosen by the system.
struct Listener {
    Fd socket{::socket(AF_INET, SOCK_STREAM, 0)};
    int port = 0;
    Listener()
    {
        sockaddr_in address = loopback(0);
        socklen_t size = sizeof address;
        if (bind(socket.fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(socket.fd, 5) == 0 &&
            getsockname(socket.fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    Fd accept() { return Fd(::accept(socket.fd, nullptr, nullptr)); }
};

// A port on which nothing listens right now.
int freePort()
{
    Listener probe;
    return probe.port;
}

Fd connectTo(int port)
{
    Fd client(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address = loopback(port);
    if (::connect(client.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return Fd();
    return client;
}

void sendAll(int fd, const std::string& bytes)
{
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
}

// Records the worker's hooks; the test waits for them with a deadline.
class WatchedStream : public SNetworkStreamTcp {
public:
    ~WatchedStream() override { endBeforeDestruction(); }
    void onRead() override { note(reads); }
    void onWrite() override { note(writes); }
    void onAccept() override { note(accepts); }
    void onClose() override { note(closes); }

    bool waitFor(std::atomic<int>& counter, int atLeast)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return counter >= atLeast; });
    }

    std::atomic<int> reads{0}, writes{0}, accepts{0}, closes{0};

private:
    void note(std::atomic<int>& counter)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++counter;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
};

TEST(SNetworkStream, ClientConnectsSendsReadsAndRefusesASecondOpen)
{
    Listener listener;
    ASSERT_GT(listener.port, 0);
    WatchedStream stream;
    ASSERT_EQ(stream.createClient(nullptr, listener.port, "127.0.0.1"), 1) << stream.getErrorText().getBuffer();
    Fd peer = listener.accept();
    EXPECT_STREQ(stream.getStatus(), "Client verbunden.");
    EXPECT_EQ(stream.isConnected(), 1);
    EXPECT_EQ(stream.isConnectedTo("127.0.0.1", -1), 1);
    EXPECT_EQ(stream.isConnectedTo("127.0.0.1", listener.port), 1);
    EXPECT_EQ(stream.isConnectedTo("127.0.0.1", listener.port + 1), 0);
    EXPECT_EQ(stream.isConnectedTo("localhost", listener.port), 0);

    EXPECT_EQ(stream.createClient(nullptr, listener.port, "127.0.0.1"), 0);
    EXPECT_STREQ(stream.getErrorText(), "SNetworkStream::createClient(..) : Fehler, Stream ist bereits verbunden.");
    EXPECT_STREQ(stream.getStatus(), "Fehler...");

    // Still the first connection.
    EXPECT_EQ(stream.write(SString("Grüße\r\n")), 1);
    EXPECT_EQ(receiveBytes(peer.fd, 9), "Grüße\r\n");
    EXPECT_STREQ(stream.read(), "");  // nothing has arrived: no wait

    // Exactly one full chunk comes back without waiting for a second.
    ASSERT_EQ(stream.startWorker(), 1);
    sendAll(peer.fd, std::string(1000, 'x'));
    ASSERT_TRUE(stream.waitFor(stream.reads, 1));
    EXPECT_EQ(std::string(stream.read()), std::string(1000, 'x'));

    // A block keeps bytes a text would cut at the first NUL.
    std::string bytes("a\0b\xff", 4);
    sendAll(peer.fd, bytes);
    ASSERT_TRUE(stream.waitFor(stream.reads, 2));
    SMem block;
    EXPECT_EQ(stream.read(block), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.getBuffer()), size_t(block.getSize())), bytes);
    EXPECT_EQ(stream.write(block), 1);
    EXPECT_EQ(receiveBytes(peer.fd, 4), bytes);

    EXPECT_EQ(stream.writes, 1);  // once, after the worker started
    close(peer.fd);
    peer.fd = -1;
    ASSERT_TRUE(stream.waitFor(stream.closes, 1));

    stream.closeConnection();
    EXPECT_STREQ(stream.getStatus(), "Verbindung beendet.");
    EXPECT_EQ(stream.isConnected(), 0);
    EXPECT_EQ(stream.isRunning(), 0);  // the worker ended with the connection
    EXPECT_STREQ(stream.read(), "");
    EXPECT_EQ(stream.write(SString("weg")), 0);
    EXPECT_STREQ(stream.getErrorText(), "Daten konnten nicht gesendet werden.");
}

TEST(SNetworkStream, FailedOpensSayWhyAndLeaveTheStreamClosed)
{
    SNetworkStreamTcp unresolved;
    EXPECT_EQ(unresolved.createClient(nullptr, 5001, "host.invalid"), 0);
    std::string text = unresolved.getErrorText().getBuffer();
    const std::string start =
        "Fehler beim Erzeugen eines TCP-Clients\r\nKann Server-Name/Adresse 'host.invalid' nicht auflösen.\r\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    EXPECT_GT(text.size(), start.size());  // the system's text follows
    EXPECT_STREQ(unresolved.getStatus(), "Fehler...");
    EXPECT_EQ(unresolved.isConnected(), 0);

    SNetworkStreamTcp refused;
    EXPECT_EQ(refused.createClient(nullptr, freePort(), "127.0.0.1"), 0);
    EXPECT_EQ(std::string(refused.getErrorText()),
              std::string("Fehler beim Erzeugen eines TCP-Clients\r\nFehler beim Verbinden.\r\n") +
                  std::strerror(ECONNREFUSED));
    EXPECT_EQ(refused.isConnected(), 0);

    Listener taken;
    SNetworkStreamTcp busy;
    EXPECT_EQ(busy.createServer(nullptr, taken.port, "127.0.0.1"), 0);
    EXPECT_EQ(std::string(busy.getErrorText()),
              std::string("Fehler beim Erzeugen eines TCP-Servers\r\nbind(..) schlug fehl.\r\n") +
                  std::strerror(EADDRINUSE));
    EXPECT_STREQ(busy.getStatus(), "Fehler...");

    SNetworkStreamTcp notListening;
    EXPECT_EQ(notListening.acceptClient(), 0);
    EXPECT_STREQ(notListening.getErrorText(), "accept() schlug fehl.");
    EXPECT_STREQ(notListening.getStatus(), "Fehler...");
}

TEST(SNetworkStream, ServerAcceptsAClientAndTalksBothWays)
{
    int port = freePort();
    WatchedStream server;
    // A host that is no dotted address listens on every local address.
    ASSERT_EQ(server.createServer(nullptr, port, "irgendwo"), 1) << server.getErrorText().getBuffer();
    EXPECT_STREQ(server.getStatus(), "Server gestartet.");
    EXPECT_EQ(server.isConnected(), 0);
    EXPECT_EQ(server.createClient(nullptr, port, "127.0.0.1"), 0);
    EXPECT_STREQ(server.getErrorText(),
                 "SNetworkStream::createClient(..) : Fehler, Stream ist bereits als Server gestartet.");

    ASSERT_EQ(server.startWorker(), 1);
    Fd client = connectTo(port);
    ASSERT_GE(client.fd, 0);
    ASSERT_TRUE(server.waitFor(server.accepts, 1));
    ASSERT_EQ(server.acceptClient(), 1);
    EXPECT_STREQ(server.getStatus(), "Client akzeptiert.");
    EXPECT_EQ(server.isConnected(), 1);
    EXPECT_EQ(server.createServer(nullptr, port, "127.0.0.1"), 0);
    EXPECT_STREQ(server.getErrorText(), "SNetworkStream::createServer(..) : Fehler, Stream ist bereits verbunden.");

    sendAll(client.fd, "Hallo Server");
    ASSERT_TRUE(server.waitFor(server.reads, 1));
    EXPECT_STREQ(server.read(), "Hallo Server");
    EXPECT_EQ(server.write(SString("Hallo Client")), 1);
    EXPECT_EQ(receiveBytes(client.fd, 12), "Hallo Client");

    server.closeConnection();
    EXPECT_EQ(server.isRunning(), 0);
    EXPECT_EQ(receiveBytes(client.fd, 1), "");  // the client sees the end
    EXPECT_LT(connectTo(port).fd, 0);       // nobody listens any more
}

std::vector<LPARAM> socketEvents;

LRESULT recordSocketEvent(HWND, UINT message, WPARAM, LPARAM lParam)
{
    if (message == KIVM_SOCKET)
        socketEvents.push_back(lParam);
    return 0;
}

// Waits, dispatching this thread's messages, until the window has heard of the event.
bool heard(LPARAM event)
{
    auto seen = [event] {
        for (LPARAM e : socketEvents)
            if (e == event)
                return true;
        return false;
    };
    return platform::pumpMessagesUntil(seen, 5000) == 1;
}

TEST(SNetworkStream, ANotificationWindowHearsOfAcceptReadAndClose)
{
    platform::initUiThread();
    socketEvents.clear();
    HWND window = platform::createWindowRecord(recordSocketEvent);
    int port = freePort();
    SNetworkStreamTcp server;
    ASSERT_EQ(server.createServer(window, port, "127.0.0.1"), 1) << server.getErrorText().getBuffer();
    Fd client = connectTo(port);
    ASSERT_GE(client.fd, 0);
    EXPECT_TRUE(heard(8));  // accept
    ASSERT_EQ(server.acceptClient(), 1);
    sendAll(client.fd, "x");
    EXPECT_TRUE(heard(1));  // read
    EXPECT_STREQ(server.read(), "x");
    close(client.fd);
    client.fd = -1;
    EXPECT_TRUE(heard(32));  // close
    server.closeConnection();
    EXPECT_EQ(server.isRunning(), 0);
    platform::destroyWindowRecord(window);
}

TEST(SNetworkStream, StartWorkerNeedsASocket)
{
    SNetworkStreamTcp stream;
    EXPECT_EQ(stream.startWorker(), 0);
    EXPECT_EQ(stream.isRunning(), 0);
}

}  // namespace
