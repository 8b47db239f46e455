// The diagnostic channel over a TCP client connection to the local machine.
#include "KIV_SYSTEM/SDebug.h"

#include <cstdarg>
#include <cstdio>

// The eleventh global object, after the MCU and board databases; only the main window comes later.
SDebug debug __attribute__((init_priority(111)));

namespace {
constexpr int lineLimit = 5000;
}  // namespace

SDebug::SDebug() : hostText("127.0.0.1") {}

const char* SDebug::className() const
{
    return "SDebug";
}

void SDebug::print(const SString& text)
{
    if (off)
        return;
    std::lock_guard<std::mutex> lock(lineMutex);
    if (!connectLocked())
        return;
    // Appended, not assigned, so that the line goes out byte for byte.
    SString line;
    line.append(text);
    line.append("\r\n");
    write(line);
}

void SDebug::printf(const char* format, ...)
{
    char buffer[lineLimit + 1];
    va_list args;
    va_start(args, format);
    int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (needed < 0)
        return;
    print(buffer);
    if (needed > lineLimit)
        print("!!!!!!!! debug.printf(): Ergebnis-String wurde größer als 5000 Zeichen -> wurden abgeschnitten "
              "!!!!!!!!!!");
}

int SDebug::connect()
{
    std::lock_guard<std::mutex> lock(lineMutex);
    return connectLocked();
}

int SDebug::connectLocked()
{
    if (connectionState == 0)
        connectionState = createClient(nullptr, debugPort, hostText) ? 1 : 2;
    return connectionState == 1 ? 1 : 0;
}
