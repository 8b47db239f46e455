// Serial port on the platform's serial line: open and settings, the reader thread, reads, writes, saved states.
#include "device/SComPort.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SSystem.h"
#include "KIV_UTIL/SError.h"
#include "platform/MainContext.h"
#include "platform/MessageQueue.h"
#include "platform/UiThread.h"

using Clock = std::chrono::steady_clock;

namespace {

const char* const noPortNameText = "³³noPortName³³Es wurde kein serieller Port angegeben.";

const char* const readClosedText =
    "Fehler beim Lesen vom COM-Port: Zugriff auf nicht geöffneten Port.\r\nBitte verwenden Sie zuerst SComPort::open(..)";

std::string deviceFolder = "/dev";

}  // namespace

void SComPort::setDeviceFolder(const SString& folder)
{
    deviceFolder = folder.isEmpty() ? "/dev" : folder.getBuffer();
}

SComPort::SComPort()
{
    receiveBuffer.setSize(400);
}

SComPort::~SComPort()
{
    close(0);
}

SString SComPort::notOpenText(const SString& port)
{
    return SString("³³port³³Der Port ") + port + SString("³³notOpen³³ konnte nicht geöffnet werden.");
}

std::string SComPort::pathOf(const SString& port)
{
    if (port.startsWith("tty") && port.find('/') < 0)
        return deviceFolder + "/" + port.getBuffer();
    return port.startsWith("/") ? port.getBuffer() : "";
}

int SComPort::checkPort(const SString& port, SString& reason)
{
    if (port.isEmpty()) {
        reason = noPortNameText;
        return 0;
    }
    const std::string path = pathOf(port);
    platform::SerialLine probe;
    const int error = path.empty() ? ENOENT : probe.open(path);
    probe.close(false);
    // Only a terminal can be held exclusively: a line in use is there.
    if (error == 0 || error == EBUSY)
        return 1;
    reason = notOpenText(port);
    return 0;
}

int SComPort::open(const SString& port, HWND window)
{
    // A second open of an open port would leave two readers: it starts from closed.
    close(0);
    notifyWindow = window;
    if (!port.isEmpty() && port != settings.port)
        settings.port = port;
    debug.printf(" ### öffne Serial Port %s", settings.port.getBuffer());
    if (settings.port.isEmpty()) {
        errorText = noPortNameText;
        return 0;
    }
    const std::string path = pathOf(settings.port);
    if (path.empty() || line.open(path) != 0) {
        errorText = notOpenText(settings.port);
        return 0;
    }
    if (!_setState()) {
        line.close(false);
        return 0;
    }
    // Pseudo-terminals have no modem lines; a line that has them gets DTR and RTS high.
    line.setModemLines(true, true);
    line.discard();
    stopping = false;
    readerEnded = false;
    try {
        reader = std::thread(&SComPort::readerLoop, this);
    } catch (const std::system_error&) {
        readerEnded = true;
        line.close(false);
        errorText = SString("³³forPort³³Für den Port ") + settings.port +
                    SString("³³noReadThread³³ konnte kein Lese-Thread erstellt werden.");
        return 0;
    }
    return 1;
}

void SComPort::readerLoop()
{
    unsigned char bytes[512];
    while (!stopping.load()) {
        int n = line.read(bytes, sizeof bytes, 50);
        if (n < 0) {
            // A line gone (device unplugged, the peer of a pseudo-terminal closed): reads
            // time out until the owner closes the port.
            std::unique_lock<std::mutex> lock(dataMutex);
            dataArrived.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping.load(); });
            continue;
        }
        for (int i = 0; i < n && !stopping.load(); ++i) {
            if (notifyWindow)
                SendMessage(notifyWindow, SCOMPORT_RECEIVED, 0, bytes[i]);
            onByte(bytes[i]);
            receiveBuffer.put(static_cast<char>(bytes[i]));
        }
        if (n > 0) {
            std::lock_guard<std::mutex> lock(dataMutex);
            dataArrived.notify_all();
        }
        if (n > 0 && uiWaiters.load() > 0)
            platform::wakeUiThread();
        // Bytes that no read call waits for (a receiver's stream) gather for a moment: a line that
        // brings them one by one, as a fast UART behind a pseudo-terminal does, would wake this
        // thread for every byte. A read call that starts to wait ends the pause.
        if (n > 0 && n < static_cast<int>(sizeof bytes)) {
            std::unique_lock<std::mutex> lock(dataMutex);
            readerWake.wait_for(lock, std::chrono::milliseconds(5),
                                [this] { return stopping.load() || readWaiters > 0; });
        }
    }
    std::lock_guard<std::mutex> lock(dataMutex);
    readerEnded = true;
    dataArrived.notify_all();
    platform::wakeUiThread();
}

void SComPort::waitFor(const std::function<bool()>& ready, Clock::time_point deadline)
{
    auto done = [&] { return ready() || !isOpen(); };
    if (platform::isUiThread()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || done())
            return;
        ++uiWaiters;
        countWaiter(1);
        // After WM_QUIT the pump dispatches nothing more; the reader's wake-ups still end
        // the wait through the main context.
        if (platform::pumpMessagesUntil(done, static_cast<int>(left)) < 0)
            while (!done() && Clock::now() < deadline)
                platform::waitForEvents(10);
        countWaiter(-1);
        --uiWaiters;
    } else {
        countWaiter(1);
        std::unique_lock<std::mutex> lock(dataMutex);
        dataArrived.wait_until(lock, deadline, done);
        lock.unlock();
        countWaiter(-1);
    }
}

void SComPort::countWaiter(int change)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    readWaiters += change;
    readerWake.notify_one();
}

void SComPort::close(int keepLineSettings)
{
    if (!line.isOpen())
        return;
    debug.printf(" ### close Serial Port %s", settings.port.getBuffer());
    purge();
    stopping = true;
    line.wake();
    {
        std::lock_guard<std::mutex> lock(dataMutex);
        dataArrived.notify_all();
        readerWake.notify_all();
    }
    // The reader may be inside a notification to a window of this thread, which reaches
    // this thread through the main context: keep it running (even after WM_QUIT) until the
    // reader has ended.
    if (platform::isUiThread())
        while (!readerEnded.load())
            platform::waitForEvents(50);
    if (reader.joinable())
        reader.join();
    line.close(keepLineSettings != 0);
    stopping = false;
    receiveBuffer.clear();
}

int SComPort::configure(const SString& settingsText)
{
    settings.fromString(settingsText);
    return _setState();
}

int SComPort::_setState()
{
    if (!line.isOpen()) {
        // A call in the wrong order is shown at once, as the other order faults are.
        errorText = "³³noAccess³³SComPort::_setState(..) Zugriff auf nicht geöffneten Port.";
        error.show(errorText, 0, "Fehler !", MB_ICONERROR);
        return 0;
    }
    int result = line.configure(settings.baudRate, settings.parity, settings.dataBits, settings.stopBits);
    if (result != 0) {
        const SString reason = refusalText(result, settings);
        errorText = SString("³³port³³Der Port ") + settings.port + " " +
                    SString("³³notConfig³³konnte nicht konfiguriert werden.") + "(" + reason + ")";
        return 0;
    }
    // The line takes its settings before the call returns: no settling pause is needed.
    return 1;
}

SString SComPort::refusalText(int refusal, const SComPortSettings& lineSettings)
{
    SString reason;
    switch (refusal) {
    case platform::SerialLine::DataBits:
        reason.format("³³lineDataBits³³Die Leitung kann keine %d Datenbits übertragen.", lineSettings.dataBits);
        break;
    case platform::SerialLine::ParityMode:
        reason = "³³lineParity³³Die Leitung kann diese Parität nicht übertragen.";
        break;
    case platform::SerialLine::StopBitsMode:
        reason = "³³lineStopBits³³1,5 Stoppbits gibt es nur mit 5 Datenbits.";
        break;
    case platform::SerialLine::BaudRate:
        reason.format("³³lineBaud³³Die Baudrate %d wird nicht unterstützt.", lineSettings.baudRate);
        break;
    default:
        reason = SSystem::getErrorText(refusal);
    }
    return reason;
}

void SComPort::purge()
{
    if (line.isOpen())
        line.discard();
    receiveBuffer.clear();
}

int SComPort::write(const void* bytes, int count)
{
    if (!isOpen()) {
        errorText = "³³errorWritingComPort³³Fehler beim Schreiben auf den COM-Port: Zugriff auf nicht geöffneten "
                    "Port.\r\nBitte verwenden Sie zuerst SComPort::open(..)";
        return 0;
    }
    if (count <= 0)
        return 1;
    int result = line.write(static_cast<const unsigned char*>(bytes), count, count + 1000);
    if (result != 0) {
        errorText = SSystem::getErrorText(result);
        return 0;
    }
    return 1;
}

int SComPort::write(const SMem& data)
{
    return write(data.getBuffer(), data.getSize());
}

int SComPort::write(const SString& text)
{
    return write(text.getBuffer(), text.getLength());
}

int SComPort::writeByte(int value)
{
    unsigned char byte = static_cast<unsigned char>(value);
    return write(&byte, 1);
}

int SComPort::readCount(SMem& data, int timeoutMs, int count, int& taken)
{
    taken = 0;
    data.setSize(count >= 0 ? count : 1000);
    if (count == 0)
        return 1;
    if (!isOpen())
        return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        unsigned char byte;
        while ((count < 0 || taken < count) && receiveBuffer.read(&byte, 1) == 1) {
            if (count < 0 && taken >= data.getSize())
                data.setSize(data.getSize() + 1000);
            data.getBuffer()[taken++] = byte;
        }
        if (taken == count)
            return 1;
        if (Clock::now() >= deadline)
            break;
        waitFor([this] { return receiveBuffer.getCount() > 0; }, deadline);
        if (!isOpen())
            return 0;
    }
    return count < 0 && taken > 0 ? 1 : 0;
}

int SComPort::readTerminated(SMem& data, int timeoutMs, const SString& terminator, int& taken)
{
    if (terminator.isEmpty())
        return readCount(data, timeoutMs, -1, taken);
    taken = 0;
    data.setSize(500);
    if (!isOpen())
        return 0;
    const int length = terminator.getLength();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        unsigned char byte;
        while (receiveBuffer.read(&byte, 1) == 1) {
            if (taken >= data.getSize())
                data.setSize(taken + 1 + 500);
            data.getBuffer()[taken++] = byte;
            // The whole tail is compared, so a byte that breaks a partial match still starts
            // one: "ook" ends at "ok".
            if (taken >= length && std::memcmp(data.getBuffer() + taken - length, terminator.getBuffer(), length) == 0) {
                data.setSize(taken);
                return 1;
            }
        }
        if (Clock::now() >= deadline)
            break;
        waitFor([this] { return receiveBuffer.getCount() > 0; }, deadline);
        if (!isOpen())
            return 0;
    }
    data.setSize(taken);
    return 0;
}

int SComPort::read(SMem& data, int timeoutMs, int count)
{
    int taken;
    return readCount(data, timeoutMs, count, taken);
}

int SComPort::read(SMem& data, int timeoutMs, const SString& terminator)
{
    int taken;
    return readTerminated(data, timeoutMs, terminator, taken);
}

void SComPort::toText(const SMem& data, int taken, SString& text)
{
    std::string bytes(reinterpret_cast<const char*>(data.getBuffer()), static_cast<size_t>(data.getSize()));
    for (size_t i = static_cast<size_t>(taken); i < bytes.size(); ++i)
        bytes[i] = '\xFF';
    // Appended, not assigned: an assignment would end the text at its first zero byte.
    text = "";
    text.append(SString::fromBytes(bytes.data(), static_cast<int>(bytes.size())));
}

int SComPort::read(SString& text, int timeoutMs, int count)
{
    SMem data(0);
    int taken;
    int result = readCount(data, timeoutMs, count, taken);
    toText(data, taken, text);
    return result;
}

int SComPort::read(SString& text, int timeoutMs, const SString& terminator)
{
    SMem data(0);
    int taken;
    int result = readTerminated(data, timeoutMs, terminator, taken);
    toText(data, taken, text);
    return result;
}

int SComPort::readByte(int timeoutMs)
{
    errorText = "";
    if (!isOpen()) {
        errorText = readClosedText;
        return 0;
    }
    SMem data(0);
    int taken;
    return readCount(data, timeoutMs, 1, taken) ? data.getBuffer()[0] : 0;
}

void SComPort::saveState()
{
    SString state;
    state.format("%d,%016" PRIuPTR ",", isOpen(), reinterpret_cast<uintptr_t>(notifyWindow));
    state += settings.toString();
    states.add(state);
    debug.print(SString("speichere ") + state);
}

int SComPort::restore()
{
    if (states.getCount() == 0) {
        debug.print("Fehler: SComPort::restore() Aufruf ohne dass States vorhanden sind.");
        return 0;
    }
    close(0);
    SString state = states.getAt(states.getCount() - 1);
    states.removeAt(states.getCount() - 1);
    debug.print(SString("restore ") + state);
    notifyWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(state.mid(2, 16).getBuffer(), nullptr, 10)));
    settings.fromString(state.mid(19));
    if (state.getAt(0) == '1')
        return open(settings.port, notifyWindow);
    return 1;
}
