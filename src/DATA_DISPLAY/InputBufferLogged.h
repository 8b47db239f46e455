// The receive buffer that also records every received byte to a file, raw or as decimal or hexadecimal text.
#pragma once

#include <mutex>

#include "DATA_DISPLAY/InputBuffer.h"
#include "KIV_SYSTEM/SFile.h"

// Formats: "BIN" the bytes as they came; "DEC" "%03d " and "HEX" "0x%02X " per byte, with
// "\r\n" after every blockSize values when blockSize > 0. Any other type records nothing.
//
// Threads: the recording runs in onData on the serial port's reader thread; the settings,
// closeLog and takeError on the user-interface thread. recordLock guards every recording
// field, so a setting never changes in the middle of a block and the file is never closed
// under a write. A failure to open or write the file stops the recording until the next
// closeLog or setLogging and is kept for the user-interface thread, which takes it once.
class InputBufferLogged : public InputBuffer {
public:
    InputBufferLogged();
    const char* className() const override { return "InputBufferLogged"; }
    ~InputBufferLogged() override;

    void onData(SMem& data, int length, int id, int user) override;

    // An empty fileName or type keeps the old one, a blockSize of -11 the old block size. A
    // file already open stays open under its old name until closeLog.
    void setLogging(int on, const SString& fileName, const SString& type, int blockSize);
    // 1 when the file is open or could be opened ("w+b": an existing file is emptied); an empty
    // file name switches the recording off.
    int checkFile();
    void closeLog();
    // 1 and the text of a recording failure not yet taken.
    int takeError(SString& text);

    int isRecording();
    SString getFileName();
    SString getType();
    int getBlockSize();

private:
    int checkFileLocked();
    void recordLocked(const SMem& data, int length);
    void fail(const SString& text);

    // The type as it was set, read once for the reader thread's every byte.
    enum class Format { none, bin, dec, hex };
    static Format formatOf(const SString& type);

    std::mutex recordLock;
    SString fileName;
    int recording = 0;
    SString type = "BIN";
    Format format = Format::bin;
    SFile file;
    long long valuesInLine = 0;  // raw bytes count too, and pass 2^31 in twelve hours at 500000 Bd
    int blockSize = 0;
    int failed = 0;
    SString recordError;
    int errorPending = 0;
};
