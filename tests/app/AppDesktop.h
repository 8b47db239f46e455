// Shared by the IDE's suites: a private desktop (set up before anything runs) whose browser writes
// down every address it is given.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

namespace appdesktop {

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// GLib reads the desktop's folders once: they are made private before anything runs. The file
// chooser keeps its settings in memory and its recent files here, the program its configuration;
// the browser for web pages and file addresses is a script that writes down each address. The
// desktop has no sound card: the beep after a build goes to a file, or its failure would be
// logged and shown when a later test's main window ends.
inline TempFolder desktop;
inline const std::string browserLog = desktop.path + "/browser.log";
inline const std::string soundDevice = "file:FILE=" + desktop.path + "/klang.raw,FORMAT=raw";
inline const bool desktopIsPrivate = [] {
    setenv("PENDRIX_SOUND_DEVICE", soundDevice.c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("XDG_DATA_HOME", (desktop.path + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (desktop.path + "/config").c_str(), 1);
    std::filesystem::create_directories(desktop.path + "/data/applications");
    std::filesystem::create_directories(desktop.path + "/config");
    writeAll(desktop.path + "/browser", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + browserLog + "'\n");
    chmod((desktop.path + "/browser").c_str(), 0755);
    writeAll(desktop.path + "/data/applications/testbrowser.desktop",
             "[Desktop Entry]\nType=Application\nName=Testbrowser\nExec=" + desktop.path +
                 "/browser %u\nMimeType=text/html;x-scheme-handler/file;x-scheme-handler/http;x-scheme-handler/https;\n");
    writeAll(desktop.path + "/config/mimeapps.list",
             "[Default Applications]\ntext/html=testbrowser.desktop\nx-scheme-handler/file=testbrowser.desktop\n"
             "x-scheme-handler/http=testbrowser.desktop\nx-scheme-handler/https=testbrowser.desktop\n");
    return true;
}();

}  // namespace appdesktop
