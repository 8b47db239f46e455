// The recording receive buffer: file settings, opening on the first byte, and the three formats.
#include "DATA_DISPLAY/InputBufferLogged.h"

#include <string>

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
    if (!newType.isEmpty()) {
        type = newType;
        format = formatOf(type);
    }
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

InputBufferLogged::Format InputBufferLogged::formatOf(const SString& type)
{
    return type == "BIN" ? Format::bin : type == "DEC" ? Format::dec : type == "HEX" ? Format::hex : Format::none;
}

void InputBufferLogged::recordLocked(const SMem& data, int length)
{
    int written = 1;
    if (format == Format::bin) {
        valuesInLine += length;
        written = file.write(reinterpret_cast<const char*>(data.getBuffer()), length);
    } else if (format != Format::none) {
        static const char digits[] = "0123456789ABCDEF";
        // The block's text is written at once; a block of one byte stays in the string's own room.
        std::string text;
        for (int i = 0; i < length; ++i) {
            const int byte = data.getAt(i);
            if (format == Format::dec) {
                text += static_cast<char>('0' + byte / 100);
                text += static_cast<char>('0' + byte / 10 % 10);
                text += static_cast<char>('0' + byte % 10);
            } else {
                text += "0x";
                text += digits[byte >> 4];
                text += digits[byte & 15];
            }
            text += ' ';
            // At or past the size: a size made smaller in the middle of a line ends that line.
            if (++valuesInLine >= blockSize && blockSize > 0) {
                text += "\r\n";
                valuesInLine = 0;
            }
        }
        written = file.write(text.data(), static_cast<int>(text.size()));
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
