// Base of the programmer drivers: the settings record, the error text, and reporting to output and events.
#pragma once

#include "KIV_UTIL/SString.h"

class SAvrBoardData;
class SMapStringToMem;

// Drivers run a job map synchronously on the user-interface thread. A job key is an op ("read"
// or "write"), "-", a memory name and optionally "-file": then the value holds a file path.
class SAvrProg {
public:
    // Event class of the drivers' reports; codes: 0 failure text, 1 job list done, 2 progress.
    static constexpr int eventClass = 10000;

    SAvrProg();
    explicit SAvrProg(SAvrBoardData* record);
    SAvrProg(const SAvrProg&) = delete;
    SAvrProg& operator=(const SAvrProg&) = delete;

    // Runs the jobs in order; 1 when every one succeeded. The base does nothing and succeeds.
    virtual int execute(SMapStringToMem& jobs);
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SAvrProg"; }
    virtual ~SAvrProg();

    // 1 with a record; with null 0 and the reason appended to the error text.
    int init(SAvrBoardData* record);
    // One event of class 10000 through the record's event manager, when it has one.
    void sendStatus(const SString& text, int code);
    // A non-empty text goes to the output control, else to the output agent; then sendStatus.
    void sendText(const SString& text, int code);

    // Cuts a job key at its first and second "-"; rest is everything behind the second.
    static void splitJobKey(const SString& key, SString& op, SString& memory, SString& rest);
    // The German sentence of an image too large for its memory ("flash" or "eeprom"), naming
    // both sizes; "" when it fits or the capacity is not known (capacity <= 0).
    static SString imageTooLarge(const SString& memory, int size, int capacity);
    // The line of a write with no data: nothing is burnt and the chip is not erased.
    static SString nothingToBurn(const SString& memory);
    // The error line of a file that is no valid Intel HEX; reason is the reader's ("Zeile 5: ...").
    static SString notIntelHex(const SString& file, const SString& reason);

    // German text of the failures of the runs so far; the base never empties it.
    SString errorText;
    SAvrBoardData* boardData;
};
