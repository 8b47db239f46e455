// The recording receive buffer: file settings, opening on the first byte, and the three formats.
#include "DATA_DISPLAY/InputBufferLogged.h"

#include <cstdio>

#include "KIV_SYSTEM/SDebug.h"

InputBufferLogged::InputBufferLogged() = default;

// The reader thread must be gone from onData before the recording's members go.
InputBufferLogged::~InputBufferLogged()
{
    serialPort.disconnectAll();
}

void InputBufferLogged::setLogging(int on, const SString& newFileName, const SString& newType, int newBlockSize)
{
    std::lock_guard<std::mutex> guard(recordLock);
    recording = on;
    if (!newFileName.isEmpty())
        fileName = newFileName;
    if (!newType.isEmpty())
        type = newType;
    if (newBlockSize != -11)
        blockSize = newBlockSize;
    failed = 0;
    debug.printf("InputBufferLogged::setLogging(..) %d; %s; %s; %d", on, fileName.getBuffer(), type.getBuffer(),
                 newBlockSize);
}

int InputBufferLogged::checkFile()
{
    std::lock_guard<std::mutex> guard(recordLock);
    return checkFileLocked();
}

int InputBufferLogged::checkFileLocked()
{
    if (file.isOpen())
        return 1;
    if (fileName.isEmpty()) {
        recording = 0;
        return 0;
    }
    if (file.open(fileName, "w+b", 1))
        return 1;
    fail(file.getErrorText());
    return 0;
}

void InputBufferLogged::fail(const SString& text)
{
    failed = 1;
    recordError = text;
    errorPending = 1;
}

void InputBufferLogged::onData(SMem& data, int length, int id, int user)
{
    InputBuffer::onData(data, length, id, user);
    std::lock_guard<std::mutex> guard(recordLock);
    if (!recording || failed)
        return;
    if (!checkFileLocked()) {
        debug.print("checkFile = FALSE !!!");
        return;
    }
    recordLocked(data, length);
}

void InputBufferLogged::recordLocked(const SMem& data, int length)
{
    int written = 1;
    if (type == "BIN") {
        valuesInLine += length;
        written = file.write(reinterpret_cast<const char*>(data.getBuffer()), length);
    } else if (type == "DEC" || type == "HEX") {
        const char* format = type == "DEC" ? "%03d " : "0x%02X ";
        for (int i = 0; i < length && written; ++i) {
            char text[8];
            int size = std::snprintf(text, sizeof text, format, data.getAt(i));
            written = file.write(text, size);
            // At or past the size: a size made smaller in the middle of a line ends that line.
            if (++valuesInLine >= blockSize && blockSize > 0) {
                written = written && file.write("\r\n", 2);
                valuesInLine = 0;
            }
        }
    }
    if (!written)
        fail(file.getErrorText());
}

void InputBufferLogged::closeLog()
{
    std::lock_guard<std::mutex> guard(recordLock);
    if (file.isOpen())
        file.close();
    valuesInLine = 0;
    failed = 0;
}

int InputBufferLogged::takeError(SString& text)
{
    std::lock_guard<std::mutex> guard(recordLock);
    if (!errorPending)
        return 0;
    text = recordError;
    errorPending = 0;
    return 1;
}

int InputBufferLogged::isRecording()
{
    std::lock_guard<std::mutex> guard(recordLock);
    return recording;
}

SString InputBufferLogged::getFileName()
{
    std::lock_guard<std::mutex> guard(recordLock);
    return fileName;
}

SString InputBufferLogged::getType()
{
    std::lock_guard<std::mutex> guard(recordLock);
    return type;
}

int InputBufferLogged::getBlockSize()
{
    std::lock_guard<std::mutex> guard(recordLock);
    return blockSize;
}
