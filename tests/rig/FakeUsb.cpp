// The fake sysfs tree: driver folders, USB devices with their id and product, tty entries and the links to the terminals.
#include "rig/FakeUsb.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace rig {

namespace {

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text << "\n";
}

}  // namespace

FakeUsb::FakeUsb()
{
    char pattern[] = "/tmp/fakeusb-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp");
    folder = pattern;
    sysPath = folder + "/sys";
    devPath = folder + "/dev";
    fs::create_directories(fs::path(sysPath) / "class/tty");
    fs::create_directories(devPath);
    setDriver(Driver::Running);
}

FakeUsb::~FakeUsb()
{
    for (int master : silentMasters)
        close(master);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void FakeUsb::setDriver(Driver state, const std::string& version)
{
    const fs::path sys(sysPath);
    const fs::path bus = sys / "bus/usb-serial/drivers/cp210x";
    const fs::path module = sys / "module/cp210x";
    fs::remove_all(bus);
    fs::remove_all(module);
    if (state == Driver::Missing)
        return;
    fs::create_directories(module);
    if (state == Driver::Running)
        fs::create_directories(bus);
    else
        writeText(module / "initstate", "coming");
    if (!version.empty())
        writeText(module / "version", version);
}

std::string FakeUsb::addBridge(const std::string& product, const std::string& terminal)
{
    const std::string tty = "ttyUSB" + std::to_string(bridges);
    const std::string device = "1-" + std::to_string(++bridges);
    const fs::path sys(sysPath);
    const fs::path usb = sys / "devices/usb1" / device;
    const fs::path interface = usb / (device + ":1.0");
    fs::create_directories(interface);
    fs::create_directory_symlink(sys / "bus/usb-serial/drivers/cp210x", interface / "driver");
    writeText(usb / "idVendor", "10c4");
    writeText(usb / "idProduct", "ea60");
    writeText(usb / "product", product);
    fs::create_directories(sys / "class/tty" / tty);
    fs::create_directory_symlink(interface, sys / "class/tty" / tty / "device");
    fs::create_symlink(terminal, fs::path(devPath) / tty);
    return tty;
}

std::string FakeUsb::addSilentBridge(const std::string& product)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) || unlockpt(master))
        throw std::runtime_error("posix_openpt");
    silentMasters.push_back(master);
    return addBridge(product, ptsname(master));
}

}  // namespace rig
