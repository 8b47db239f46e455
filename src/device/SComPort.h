// A serial port: line settings, a reader thread filling a guarded receive buffer, reads with time-outs, saved states.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "KIV_SYSTEM/SMem.h"
#include "KIV_SYSTEM/SRingBuffer.h"
#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SStringList.h"
#include "device/SComPortSettings.h"
#include "platform/SerialLine.h"
#include "platform/WinTypes.h"

// Sent by the reader thread to the notify window for every byte (wParam 0, lParam the byte),
// before the byte enters the receive buffer.
constexpr UINT SCOMPORT_RECEIVED = 7624;

// Threads: the owner (the user-interface thread or a driver's job thread) calls every
// operation; the reader thread only puts into the receive buffer, calls onByte and sends the
// notification. They meet at the receive buffer (its own lock), at the stop and end flags
// (atomics) and at the data signal (dataMutex, dataArrived, readerWake). Waits of the owner on the
// user-interface thread dispatch messages, so a notification in flight is handled and a close
// cannot deadlock against it.
class SComPort {
public:
    SComPort();
    SComPort(const SComPort&) = delete;
    SComPort& operator=(const SComPort&) = delete;
    virtual int onByte(int byte) { return byte; }
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SComPort"; }
    // Closes a port still open, so that no reader thread outlives the object.
    virtual ~SComPort();

    // An empty port name opens the settings' port; any other becomes the settings' port.
    int open(const SString& port, HWND notifyWindow);
    // Where names such as "ttyUSB0" are opened; "" means /dev. Tests link pseudo-terminals there.
    static void setDeviceFolder(const SString& folder);
    // keepLineSettings 0 puts back the line settings found at open.
    void close(int keepLineSettings);
    int isOpen() const { return line.isOpen() && !stopping.load() ? 1 : 0; }
    int configure(const SString& settingsText);
    int _setState();
    void purge();

    // Every byte is written, or the result is 0 with the reason in errorText.
    int write(const void* bytes, int count);
    int write(const SMem& data);
    int write(const SString& text);
    int writeByte(int value);

    // count bytes, or with count -1 whatever arrives within the time-out.
    int read(SMem& data, int timeoutMs, int count);
    // Up to and including the terminator.
    int read(SMem& data, int timeoutMs, const SString& terminator);
    // As the block reads; the bytes as received (zero stays zero), each position that
    // received nothing as the character 0xFF.
    int read(SString& text, int timeoutMs, int count);
    int read(SString& text, int timeoutMs, const SString& terminator);
    int readByte(int timeoutMs);

    void saveState();
    int restore();

    // The German reason of a line's Refusal (platform::SerialLine) for these settings.
    static SString refusalText(int refusal, const SComPortSettings& settings);
    // 1 when port names a serial line that is there, whether another program holds it or not;
    // else 0 with the reason open would give. The line is opened for a moment and not set up.
    static int checkPort(const SString& port, SString& reason);

    SString errorText;
    SRingBuffer receiveBuffer;
    SComPortSettings settings;

private:
    void readerLoop();
    // Waits until ready() holds, the port is closed, or the deadline passes; on the
    // user-interface thread while dispatching messages.
    void waitFor(const std::function<bool()>& ready, std::chrono::steady_clock::time_point deadline);
    // A read call starts (1) or ends (-1) its wait; the reader stops letting bytes gather.
    void countWaiter(int change);
    int readCount(SMem& data, int timeoutMs, int count, int& taken);
    int readTerminated(SMem& data, int timeoutMs, const SString& terminator, int& taken);
    static void toText(const SMem& data, int taken, SString& text);
    static SString notOpenText(const SString& port);
    // The device of a port name: "ttyUSB0" in the device folder, a path as it stands; "" for
    // a name that is neither.
    static std::string pathOf(const SString& port);

    platform::SerialLine line;
    HWND notifyWindow = nullptr;
    std::thread reader;
    std::atomic<bool> stopping{false};
    std::atomic<bool> readerEnded{true};
    std::atomic<int> uiWaiters{0};
    std::mutex dataMutex;
    std::condition_variable dataArrived;
    // Read calls waiting for bytes (dataMutex): while there are none, the reader lets bytes
    // gather; a call that starts to wait wakes it (readerWake).
    int readWaiters = 0;
    std::condition_variable readerWake;
    SStringList states;
};
