// The update check: the build number packed into the address of the maker's update page, opened in the browser.
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "app/MainWnd.h"
#include "gui/SResources.h"

SString MainWnd::updateAddress(const SString& endpoint, const SString& build, unsigned char key)
{
    SString plain = "01";
    plain += '\xA7';
    plain += build;
    SString encoded;
    for (int i = 0; i < plain.getLength(); ++i) {
        unsigned char byte = static_cast<unsigned char>(plain.getAt(i)) ^ key;
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'))
            encoded += static_cast<char>(byte);
        else
            encoded.appendFormat("%%%02X", byte);
    }
    return endpoint + "?data=" + encoded;
}

void MainWnd::onButtonCheckUpdate()
{
    // The update page and the scramble byte it undoes belong to the installation.
    SFileIni& ini = globalResources.resourceIni;
    SString endpoint = ini.getValue("Deployment", "updateAddress", "");
    endpoint.trim();
    if (endpoint.isEmpty()) {
        messageBox("Für diese Installation ist keine Adresse für die Suche nach Updates eingetragen.\r\n"
                   "Neue Fassungen erhalten Sie dort, wo Sie das Programm bezogen haben.",
                   "Updates", MB_ICONINFORMATION);
        return;
    }
    int key = ini.getValue("Deployment", "updateKey", 0);
    SString address = updateAddress(endpoint, ini.getValue("Build", "Count", ""), static_cast<unsigned char>(key));
    debug.print("MainWnd::onButtonCheckUpdate(..) url=" + address);
    SFileSystem::run(address, "", "", SW_SHOW);
}
