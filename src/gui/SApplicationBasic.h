// The program's paths, command-line arguments and configuration files, and the timed message pump.
#pragma once

#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SStringList.h"

class SApplicationBasic {
public:
    SApplicationBasic();
    SApplicationBasic(const SApplicationBasic&) = delete;
    SApplicationBasic& operator=(const SApplicationBasic&) = delete;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SApplicationBasic"; }
    virtual ~SApplicationBasic() = default;

    // Takes the program's command line again: arguments, program path and program directory.
    void readCommandLine();

    // Open the configuration file once; 1 when it is open afterwards.
    int openUserConfigFile();
    int openComputerConfigFile();

    // Dispatches messages for timeoutMs (1) or until *keepRunning reads 0 (0).
    static int pumpMessages(unsigned timeoutMs, int* keepRunning);

    SFileIni computerConfig;
    SFileIni userConfig;
    SString programPath;
    SStringList arguments;
    SString programDirectory;

private:
    int openConfigFile(SFileIni& file, int csidl, const char* operation);
};

// The program's basic application object.
extern SApplicationBasic applicationBasic;
