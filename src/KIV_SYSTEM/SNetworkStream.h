// A socket connection opened as client or server, with German status and error texts and an optional event worker.
#pragma once

#include <atomic>
#include <cstdint>

#include "KIV_SYSTEM/SThread.h"
#include "KIV_UTIL/SString.h"
#include "platform/WinTypes.h"


// Socket events posted to a stream's notification window: wParam the socket, lParam the event
// (1 read, 8 accept, 32 close), as the window framework's private message 0x4402.
constexpr UINT KIVM_SOCKET = 0x4402;

class SMem;

class SNetworkStream : public SThread {
public:
    SNetworkStream();
    const char* className() const override;
    ~SNetworkStream() override;

    // The event worker: waits for socket events and calls the hooks below on its own thread.
    void onWorkThread() override;
    void onThreadEnd() override;

    virtual int openClient();
    virtual int openServer();
    virtual SString read();
    virtual int write(const SString& text);
    virtual void onRead();
    virtual void onWrite();
    virtual void onAccept();
    virtual void onClose();
    virtual int write(const SMem& block);
    virtual int read(SMem& block);

    int createClient(HWND notifyWindow, int port, const SString& host);
    int createServer(HWND notifyWindow, int port, const SString& host);
    int acceptClient();
    void closeConnection();
    int startWorker();
    int isConnected() const;
    int isConnectedTo(const SString& host, int port) const;

    const SString& getErrorText() const { return errorText; }
    const SString& getStatus() const { return status; }

protected:
    // Sockets are descriptors, -1 when none; the worker reads them while the owner changes them.
    SString errorText;
    std::atomic<int> listenSocket{-1};
    std::atomic<int> connectedSocket{-1};
    int socketType = 0;
    SString status;
    std::atomic<int> connected{0};  // also read by hooks that read on the worker
    SString host;
    int server = 0;
    // Written before the worker starts, read by it.
    HWND notifyWindow = nullptr;
    uint16_t port = 0;
    // Wakes the worker out of its wait when the connection is closed.
    int socketEvent = -1;
    // Like the Windows event selection, each event is reported once and then again only after the
    // call that takes it (a read re-arms reading, an accept re-arms accepting).
    std::atomic<bool> readArmed{false};
    std::atomic<bool> writeArmed{false};
    std::atomic<bool> closeReported{false};

    // Sets the error text and the failure status; returns 0 for the caller to pass on.
    int refuse(const SString& text);
    // Reports the event again from the next change on, and lets the worker know at once.
    void rearm(std::atomic<bool>& event);
    void wakeWorker();
    // Posts the socket event to the notification window, when there is one.
    void notify(int fd, LPARAM event);

private:
    // Takes the target and opens it as client or server; status and error text tell how it went.
    int openAs(int asServer, HWND notify, int portNumber, const SString& hostName);
};
