// The error object: hard errors shown at once in a message box, survivable misuse collected in a log.
#pragma once

#include <mutex>

#include "KIV_UTIL/SString.h"
#include "platform/WinTypes.h"

class SError {
public:
    SError();
    virtual ~SError();

    virtual const char* getClassName() const;
    virtual const char* className() const;

    // Shows text in a modal box; a non-zero errorCode (an errno value) adds its number and text.
    void show(const SString& text, int errorCode, const SString& caption, int mbType);
    // Notes text in the misuse log, unless the log holds it already.
    void log(const SString& text, int errorCode);
    // Shows the whole log in one box when it holds anything; the log is kept.
    void showLog();
    // The system's text for an errno value; empty for a value the system does not know.
    SString getErrorText(int errorCode);

private:
    // text, and for a non-zero errorCode label, the number and the system's text.
    SString withErrorNumber(const SString& text, const char* label, int errorCode);

    mutable std::mutex logMutex;
    SString logText;
};

// The program's error object: made before and destroyed after every other global object.
extern SError error;
