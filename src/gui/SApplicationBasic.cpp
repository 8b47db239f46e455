// Program paths, configuration files in the XDG folders, and the timed pump.
#include "gui/SApplicationBasic.h"

#include <algorithm>
#include <climits>

#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SSystem.h"
#include "KIV_UTIL/SError.h"
#include "platform/CommandLine.h"
#include "platform/MainContext.h"
#include "platform/WinTypes.h"

// Made after the resources object and the colour map, before the MCU database.
SApplicationBasic applicationBasic __attribute__((init_priority(107)));

SApplicationBasic::SApplicationBasic()
{
    readCommandLine();
}

void SApplicationBasic::readCommandLine()
{
    // Linux hands the arguments over already split; they are taken as they are.
    arguments.removeAll();
    for (const std::string& argument : platform::commandLineArguments())
        arguments.add(SString(argument.c_str()));
    programPath = arguments.getCount() > 0 ? arguments.getAt(0) : SString();
    programDirectory = SFileSystem::getProgramDirectory();
}

int SApplicationBasic::openUserConfigFile()
{
    return openConfigFile(userConfig, CSIDL_APPDATA, "openUserConfigFile");
}

int SApplicationBasic::openComputerConfigFile()
{
    return openConfigFile(computerConfig, CSIDL_COMMON_APPDATA, "openComputerConfigFile");
}

int SApplicationBasic::openConfigFile(SFileIni& file, int csidl, const char* operation)
{
    if (file.isOpen())
        return 1;
    SString title = SFileSystem::getFileTitle(programPath);
    if (title.isEmpty()) {
        SString text;
        text.format("Fehler in SApplication::%s(..): Der Dateiname der Anwendung konnte nicht ermittelt werden.\r\n",
                    operation);
        text += "Eventuell haben Sie diese Funktion vor der Verarbeitung der Übergabeparameter (z.B. in einem "
                "Konstruktor) aufgerufen.";
        error.show(text, 0, "Fehler !", MB_ICONERROR);
        return 0;
    }
    // The files live in a folder of the program's own: <config>/pendrix/pendrix.cfg. The user's
    // XDG folder is made when it is missing; without a folder nothing is written anywhere.
    SString base = SSystem::getSpecialFolder(csidl, csidl == CSIDL_APPDATA);
    if (base.isEmpty()) {
        SString text;
        text.format("Fehler in SApplication::%s(..): Der Ordner für die Konfigurationsdatei konnte nicht ermittelt "
                    "oder angelegt werden.",
                    operation);
        error.show(text, 0, "Fehler !", MB_ICONERROR);
        return 0;
    }
    SString folder = base + "/" + title;
    SFileSystem::createDirectory(folder, 1);
    return file.open(folder + "/" + title + ".cfg", 1, 0);
}

int SApplicationBasic::pumpMessages(unsigned timeoutMs, int* keepRunning)
{
    if (timeoutMs == 0)
        return 1;
    auto stopped = [&] { return keepRunning && *keepRunning == 0; };
    // A WM_QUIT stops the dispatching, not the wait: the flag still decides the answer.
    platform::pumpMessagesUntil(stopped, static_cast<int>(std::min<unsigned>(timeoutMs, INT_MAX)));
    return stopped() ? 0 : 1;
}
