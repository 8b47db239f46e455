// Questions about the machine answered as text: special folders, environment variables, error texts.
#pragma once

#include "KIV_UTIL/SString.h"

// Special folders, with the numbers the callers pass.
constexpr int CSIDL_APPDATA = 26;
constexpr int CSIDL_COMMON_APPDATA = 35;
constexpr int CSIDL_WINDOWS = 36;
constexpr int CSIDL_SYSTEM = 37;

class SSystem {
public:
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SSystem"; }
    virtual ~SSystem() = default;

    // The folder's path without a final "/"; "" when the folder is unknown or missing and
    // create is 0. The user's and the computer's configuration folders are the XDG ones;
    // Linux has no Windows or system folder.
    static SString getSpecialFolder(int csidl, int create);

    // The variable's value, trimmed; "" when it is not set.
    static SString getEnvironmentVariable(const SString& name);

    // The system's text for an errno value, or "Unbekannter Fehler <code>." for an unknown one.
    static SString getErrorText(int code);
};
