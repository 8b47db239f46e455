// The CP210x bridges as sysfs shows them: the cp210x driver, and the ttyUSB devices of USB id 10c4:ea60.
#include "device/Cp210x.h"

#include <sys/utsname.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SRegistry.h"
#include "KIV_SYSTEM/SServiceManager.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "device/KelvoUSB.h"
#include "device/SComPort.h"

namespace fs = std::filesystem;

namespace {

const char* const driverName = "cp210x";

SString sysfsRoot = "/sys";

SString readTrimmed(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return "";
    SString text = SFile::readFile(path.c_str(), nullptr);
    return text.trim();
}

// Number order of the ttyUSB devices, as the serial port list has them.
bool ttyOrder(const std::string& a, const std::string& b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

void Cp210x::setSysfsRoot(const SString& root)
{
    sysfsRoot = root.isEmpty() ? SString("/sys") : root;
    SServiceSCM::setSysfsRoot(root);
    SRegistry::setSystemSources(root, "");
}

int Cp210x::isDriverInstalled(SString* error)
{
    errorText = "";
    SServiceManager services;
    if (!services.exists(driverName))
        errorText = "³³cpNotInstalled³³CP210x-Treiber ist nicht Installiert.";
    if (error)
        *error = errorText;
    return errorText.isEmpty() ? 1 : 0;
}

int Cp210x::isDriverActive(SString* error)
{
    if (!isDriverInstalled(nullptr)) {
        if (error)
            *error = errorText;
        return 0;
    }
    SServiceManager services;
    if (!services.isRunning(driverName))
        errorText = "³³cpInactive³³CP210x-Treiber ist nicht aktiv. Kein Gerät angeschlossen?";
    if (error)
        *error = errorText;
    return errorText.isEmpty() ? 1 : 0;
}

SString Cp210x::getUsbDriverVersionString()
{
    if (!isDriverInstalled(nullptr))
        return "";
    const fs::path module = fs::path(sysfsRoot.getBuffer()) / "module" / driverName;
    debug.print("Cp210x::getUsbDriverVersionString(..) path1=" + SString(module.c_str()));
    SString version = readTrimmed(module / "version");
    if (!version.isEmpty())
        return version;
    utsname system{};
    return uname(&system) == 0 ? SString(system.release) : SString("");
}

int Cp210x::getPortList(SMapStringToString& ports, int onlyPresent)
{
    (void)onlyPresent;  // sysfs lists no bridge that is not plugged in
    ports.removeAll();
    SRegistry registry;
    if (registry.open(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", KEY_READ)) {
        SMapStringToString values;
        registry.enumValues(values);
        for (int i = 0; i < values.getCount(); i++) {
            SString port = values.getValueAt(i);
            port.trim();
            if (!port.isEmpty())
                ports.setAt(port, "serial port");
        }
    }

    const fs::path ttyFolder = fs::path(sysfsRoot.getBuffer()) / "class" / "tty";
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(ttyFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), ttyOrder);
    for (const std::string& name : names) {
        // device is the USB interface; its parent folder is the USB device.
        std::error_code linkError;
        const fs::path interface = fs::canonical(ttyFolder / name / "device", linkError);
        if (linkError)
            continue;
        const fs::path usbDevice = interface.parent_path();
        if (readTrimmed(usbDevice / "idVendor") != "10c4" || readTrimmed(usbDevice / "idProduct") != "ea60")
            continue;
        SString instance = readTrimmed(usbDevice / "product");
        if (instance.isEmpty())
            instance = usbDevice.filename().c_str();
        ports.setAt(name.c_str(), instance);
    }
    return ports.getCount() > 0 ? 1 : 0;
}

int Cp210x::findKelvoUsbPorts(const SString& port)
{
    SMapStringToString ports;
    getPortList(ports, 1);
    const int index = ports.find(port);
    return index >= 0 && ports.getValueAt(index).find("kelvousb", 0, 1) >= 0 ? 1 : 0;
}

int Cp210x::sendKelvoCommand(SComPort* port, const SString& command, SString* reply)
{
    debug.printf("Cp210x::sendKelvoCommand(..) %p cmd=%s", static_cast<void*>(port), command.getBuffer());
    if (!port || !port->isOpen())
        return 0;
    port->saveState();
    int result = port->configure(port->settings.port + ",19200,N,8,1");
    if (result) {
        port->purge();
        SString scratch;
        SString& line = reply ? *reply : scratch;
        result = port->write(KelvoUSB::frame(command)) && port->read(line, 500, SString("\n"));
    }
    port->restore();
    return result;
}
