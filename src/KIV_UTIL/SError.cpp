// The error object: message boxes for hard errors and the misuse log shown at exit.
#include "KIV_UTIL/SError.h"

#include <cstring>

#include "platform/MessageBox.h"

// The highest priority a program may take: other globals report through this object
// while they are made and destroyed.
SError error __attribute__((init_priority(101)));

SError::SError() = default;

SError::~SError() = default;

const char* SError::getClassName() const
{
    return className();
}

const char* SError::className() const
{
    return "SError";
}

SString SError::withErrorNumber(const SString& text, const char* label, int errorCode)
{
    SString message = text;
    if (errorCode != 0) {
        message += label;
        message += errorCode;
        message += "\r\n";
        message += getErrorText(errorCode);
    }
    return message;
}

void SError::show(const SString& text, int errorCode, const SString& caption, int mbType)
{
    MessageBox(nullptr, withErrorNumber(text, "\r\n Fehlernummer: ", errorCode), caption, static_cast<UINT>(mbType));
}

void SError::log(const SString& text, int errorCode)
{
    SString entry = withErrorNumber(text, "\r\nFehlernummer: ", errorCode);
    entry.trim();
    entry.replace("\r\n", "\r\n\t");
    // Threads that end abnormally log from wherever their object is destroyed.
    std::lock_guard<std::mutex> lock(logMutex);
    // Dropped when it occurs anywhere, also inside an earlier entry.
    if (logText.find(entry, 0) >= 0)
        return;
    logText.append("\r\n");
    logText.append(entry);
}

void SError::showLog()
{
    SString text;
    {
        std::lock_guard<std::mutex> lock(logMutex);
        text = logText;
    }
    if (text.isEmpty())
        return;
    SString message = "Folgende Fehler sind während der Abarbeitung des Programmes protokolliert worden:\r\n";
    message.append(text);
    show(message, 0, "Fehler !", MB_ICONERROR);
}

SString SError::getErrorText(int errorCode)
{
    // strerror invents "Unknown error N" for numbers without a name; those have no text.
    if (!strerrorname_np(errorCode))
        return SString();
    char buffer[256];
    return SString(strerror_r(errorCode, buffer, sizeof buffer));
}
