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

void SError::show(const SString& text, int errorCode, const SString& caption, int mbType)
{
    SString message = text;
    if (errorCode != 0) {
        message += "\r\n Fehlernummer: ";
        message += errorCode;
        message += "\r\n";
        message += getErrorText(errorCode);
    }
    MessageBox(nullptr, message, caption, static_cast<UINT>(mbType));
}

void SError::log(const SString& text, int errorCode)
{
    SString entry = text;
    if (errorCode != 0) {
        entry += "\r\nFehlernummer: ";
        entry += errorCode;
        entry += "\r\n";
        entry += getErrorText(errorCode);
    }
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
