// One avrdude run: its argument vector, built from checked values only, and the run with its time-out.
#pragma once

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SStringList.h"

class AvrMcuXml;
class SConsolenAgent;

// The one home of the rules for what reaches avrdude: the processor must be in the MCU
// database, the programmer an id of avrdude.conf, the port a serial device, a pseudo-terminal
// or one of avrdude's usb forms, the memory one of a fixed set, and no value may begin with
// "-" (avrdude would take it for an option). A refused value leaves a German line in the
// error text and the command unusable; avrdude must then not be started.
class DudeCommand {
public:
    DudeCommand() = default;
    DudeCommand(const DudeCommand&) = delete;
    DudeCommand& operator=(const DudeCommand&) = delete;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "DudeCommand"; }
    virtual ~DudeCommand() = default;

    // "-p mcu -c programmer -P port", then "-D" for programmers whose bootloader refuses a chip
    // erase. port is a name as the settings keep it ("ttyUSB0", "/dev/pts/3", "usb:12:34").
    int setHead(const SString& mcu, const SString& programmer, const SString& port);
    // "-U memory:r|w:path:format" for a file; format is "i", "r" or "a".
    int addFile(const SString& memory, char operation, const SString& path, const char* format);
    // "-U memory:w:0xNN:m" for one byte given as "0x" and two hexadecimal digits.
    int addByte(const SString& memory, const SString& value);
    // A fixed option of the caller's ("-q", "-v", "-B").
    void add(const SString& argument) { arguments.add(argument); }

    // The checks one by one; each leaves its German line in the error text when it refuses.
    int checkValue(const SString& value, const char* what);
    int checkMcu(const SString& mcu);
    int checkProgrammer(const SString& programmer);
    // avrdude's "-P" value (a serial device as a path), "" after the reason went to the error text.
    SString checkPort(const SString& port);
    int checkMemory(const SString& memory);
    static int isUsbPort(const SString& port);

    // The arguments as one text that the runner splits back into exactly these arguments.
    SString getCommandLine();
    // Starts avrdude in runner and waits for its end while the message loop turns; a run past
    // timeoutMs, or one that shows progress and has written nothing for silenceMs, is ended. 1
    // when it ended in time with exit code 0; a failed start or a time-out leaves its German line
    // in the error text.
    int run(SConsolenAgent& runner, const SString& program, const SString& folder, int timeoutMs);
    // The time limit of a run that moves bytes over a line of baud (0: a rate the caller does not
    // know, taken as 19200): two minutes to connect and leave, and 100 bit times per byte, room
    // for writing, verifying and the protocol's framing.
    static int timeLimitMs(long long bytes, int baud);

    SStringList arguments;
    // German reasons, each line ending with CR LF.
    SString errorText;
    // The configuration whose programmer ids are accepted.
    SString configPath = "/etc/avrdude.conf";
    // The database the processor is looked up in; null: the process's.
    AvrMcuXml* database = nullptr;
    // Of the last run: -1 when it did not start or end in time.
    int exitCode = -1;
    // Set when the last run was ended for its time-out or its silence.
    int timedOut = 0;
    // avrdude that writes nothing for this long is ended: a port that vanished mid-burn leaves
    // it waiting for ever, while a working avrdude reports progress every few hundred bytes.
    // Told "-q" it shows no progress: then only the time limit watches it.
    int silenceMs = 30000;
};
