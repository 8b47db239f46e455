// The CP210x checks against a fake sysfs tree: driver state, version, and the ports of one bridge plugged in and one gone.
#include "device/Cp210x.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/utsname.h>

#include <filesystem>
#include <string>

#include "KIV_UTIL/SMapStringToString.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class Cp210xTest : public testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("PENDRIX_EXTRA_PORTS");
        fs::create_directories(root / "class/tty");
        fs::create_directories(root / "bus/usb-serial/drivers/cp210x");
        fs::create_directories(root / "bus/usb-serial/drivers/ftdi_sio");
        usbTty("ttyUSB0", "1-1", "10c4", "ea60", "KelvoUSB Programmer", "cp210x");
        usbTty("ttyUSB1", "1-2", "0403", "6001", "FT232R USB UART", "ftdi_sio");
        // A bridge pulled out while its tty entry is still being torn down.
        fs::create_directories(root / "class/tty/ttyUSB2");
        fs::create_directory_symlink("../../../devices/usb1/1-3/1-3:1.0", root / "class/tty/ttyUSB2/device");
        fs::create_directories(root / "class/tty/ttyS0");
        writeBytes(root / "class/tty/ttyS0/type", "4\n");
        Cp210x::setSysfsRoot(root.c_str());
    }
    void TearDown() override { Cp210x::setSysfsRoot(""); }

    void usbTty(const std::string& tty, const std::string& device, const char* vendor, const char* product,
                const char* name, const std::string& driver)
    {
        const fs::path usb = root / "devices/usb1" / device;
        fs::create_directories(usb / (device + ":1.0"));
        fs::create_directory_symlink(root / "bus/usb-serial/drivers" / driver, usb / (device + ":1.0/driver"));
        writeBytes(usb / "idVendor", std::string(vendor) + "\n");
        writeBytes(usb / "idProduct", std::string(product) + "\n");
        writeBytes(usb / "product", std::string(name) + "\n");
        fs::create_directories(root / "class/tty" / tty);
        fs::create_directory_symlink(usb / (device + ":1.0"), root / "class/tty" / tty / "device");
    }

    void module(const char* initstate)
    {
        fs::remove_all(root / "bus/usb-serial/drivers/cp210x");
        fs::create_directories(root / "module/cp210x");
        if (initstate)
            writeBytes(root / "module/cp210x/initstate", initstate);
    }

    TempFolder folder;
    fs::path root = fs::path(folder.path) / "sys";
    Cp210x cp;
};

}  // namespace

TEST_F(Cp210xTest, ListsTheBridgeByItsProductAndOtherPortsAsSerialPorts)
{
    SMapStringToString ports;
    EXPECT_EQ(cp.getPortList(ports, 0), 1);
    EXPECT_EQ(std::string(ports.joinPairs("=", ";", [](const SString& v) { return v; }).getBuffer()),
              "ttyS0=serial port;ttyUSB0=KelvoUSB Programmer;ttyUSB1=serial port;ttyUSB2=serial port");
    EXPECT_EQ(cp.findKelvoUsbPorts("ttyUSB0"), 1);
    EXPECT_EQ(cp.findKelvoUsbPorts("ttyusb0"), 0) << "port names keep their case";
    EXPECT_EQ(cp.findKelvoUsbPorts("ttyUSB2"), 0);
    EXPECT_EQ(cp.findKelvoUsbPorts("ttyUSB1"), 0);
}

TEST_F(Cp210xTest, DriverStatesAndVersion)
{
    SString error;
    EXPECT_EQ(cp.isDriverInstalled(&error), 1);
    EXPECT_EQ(cp.isDriverActive(&error), 1);
    EXPECT_TRUE(error.isEmpty());
    utsname system{};
    ASSERT_EQ(uname(&system), 0);
    EXPECT_EQ(std::string(cp.getUsbDriverVersionString().getBuffer()), system.release);

    module("coming\n");
    EXPECT_EQ(cp.isDriverInstalled(nullptr), 1);
    EXPECT_EQ(cp.isDriverActive(&error), 0);
    EXPECT_NE(std::string(error.getBuffer()).find("nicht aktiv"), std::string::npos);
    writeBytes(root / "module/cp210x/version", "1.2.3\n");
    EXPECT_EQ(std::string(cp.getUsbDriverVersionString().getBuffer()), "1.2.3");

    fs::remove_all(root / "module/cp210x");
    EXPECT_EQ(cp.isDriverInstalled(&error), 0);
    EXPECT_EQ(cp.isDriverActive(nullptr), 0);
    EXPECT_NE(std::string(error.getBuffer()).find("nicht Installiert"), std::string::npos);
    EXPECT_TRUE(cp.getUsbDriverVersionString().isEmpty());
}

TEST_F(Cp210xTest, NoSerialPortsGiveAnEmptyList)
{
    fs::remove_all(root / "class/tty");
    SMapStringToString ports;
    ports.setAt("old", "x");
    EXPECT_EQ(cp.getPortList(ports, 0), 0);
    EXPECT_EQ(ports.getCount(), 0);
}
