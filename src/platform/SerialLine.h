// A serial line over termios2: open exclusively, set the line, read with a time-out, write all, close.
#pragma once

#include <atomic>
#include <string>

namespace platform {

// One thread may read (the reader thread) while another writes and configures; open and
// close belong to the owning thread while no read runs.
class SerialLine {
public:
    // Parity codes of the settings text.
    enum Parity { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
    // Stop-bit codes of the settings text.
    enum StopBits { One = 0, OneAndHalf = 1, Two = 2 };

    // What went wrong in configure, for the caller's own wording; errno values otherwise.
    enum Refusal { Accepted = 0, DataBits = -1, ParityMode = -2, StopBitsMode = -3, BaudRate = -4 };

    SerialLine() = default;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;
    ~SerialLine();

    // Opens a terminal device for reading and writing, not as controlling terminal, held
    // exclusively (TIOCEXCL and an flock, so that even root's second open fails); keeps the
    // line settings it found for restore. 0, or the errno value (ENOTTY for a file that is no
    // terminal, EBUSY when another holds it).
    int open(const std::string& path);
    bool isOpen() const { return fd >= 0; }
    // Restores the settings found at open unless keepSettings, then closes.
    void close(bool keepSettings);

    // Raw 8-bit line without flow control at the rate; rates without a Bnnn constant go
    // through BOTHER. 0, an errno value, or a Refusal when the line cannot do the request.
    int configure(int baudRate, int parity, int dataBits, int stopBits);
    // The Refusal of a request that no line can do, before any line is asked; Accepted else.
    static int checkRequest(int baudRate, int parity, int dataBits, int stopBits);
    // The output rate the driver reports now; -1 on error.
    int getBaudRate() const;
    // Sets DTR and RTS; 0 or errno (a pseudo-terminal has no modem lines: ENOTTY or EINVAL).
    int setModemLines(bool dtr, bool rts);
    // Discards what waits in the input and output queues.
    int discard();

    // Waits at most timeoutMs for bytes and reads what is there, up to size: the count, 0 on
    // time-out or wake(), -1 on error (errno set).
    int read(unsigned char* bytes, int size, int timeoutMs);
    // Wakes a read waiting on another thread.
    void wake();
    // Writes every byte, continuing after short writes, waiting at most timeoutMs for the
    // line to take them. 0, ETIMEDOUT, or the errno value of the failed write.
    int write(const unsigned char* bytes, int count, int timeoutMs);

private:
    int fd = -1;
    int wakeFd = -1;
    bool savedValid = false;
    unsigned char saved[64];  // the termios2 found at open
};

}  // namespace platform
