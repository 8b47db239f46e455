// Tests of the registry: the ini store, and the keys made from a sysfs fixture and a fixture PATH.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "KIV_SYSTEM/SRegistry.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "support/BoxRecorder.h"
#include "support/TempFolder.h"

namespace {

const char* const kSerial = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
const char* const kGnu = "SOFTWARE\\Free Software Foundation\\WinAVR";

std::string str(const SString& s)
{
    return std::string(s.getBuffer(), size_t(s.getLength()));
}

std::string pairs(SMapStringToString& map)
{
    return str(map.toString("=", ";"));
}

class SRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* config = getenv("XDG_CONFIG_HOME"))
            savedConfigHome = config;
        for (const char* dir : {"sys", "sys/class", "sys/class/tty", "tc", "tc/bin", "tools", "empty"})
            mkdir((folder / dir).c_str(), 0755);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        unsetenv("PENDRIX_EXTRA_PORTS");
        for (const char* tool : {"tc/bin/avr-gcc", "tc/bin/avr-g++", "tc/bin/avr-as", "tools/avra"}) {
            writeBytes(folder / tool, "#!/bin/sh\n");
            chmod((folder / tool).c_str(), 0755);
        }
        // Not executable: does not count as a tool.
        writeBytes(folder / "empty/avr-gcc", "");
        usePath(folder / "empty" + ":" + folder / "tc/bin/" + "::" + folder / "tools");
    }
    void TearDown() override
    {
        SRegistry::setSystemSources("", "");
        if (savedConfigHome.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", savedConfigHome.c_str(), 1);
        unsetenv("PENDRIX_EXTRA_PORTS");
    }

    void usePath(const std::string& path) { SRegistry::setSystemSources((folder / "sys").c_str(), path.c_str()); }

    // A tty entry as the kernel shows it: a folder with the device's driver linked below it.
    void addTty(const std::string& name, const char* driver, const char* type)
    {
        std::string dir = folder / "sys/class/tty/" + name;
        mkdir(dir.c_str(), 0755);
        if (driver) {
            mkdir((dir + "/device").c_str(), 0755);
            ASSERT_EQ(symlink((std::string("../../../bus/usb-serial/drivers/") + driver).c_str(),
                              (dir + "/device/driver").c_str()),
                      0);
        }
        if (type)
            writeBytes(dir + "/type", type);
    }

    TempFolder folder;
    std::string savedConfigHome;
};

TEST_F(SRegistryTest, SerialPortsFromSysfsAndEnvironment)
{
    addTty("ttyS10", "serial8250", "4\n");
    addTty("ttyUSB0", "cp210x", nullptr);
    addTty("ttyS1", "serial8250", "0\n");  // no UART behind it
    addTty("ttyS2", "serial8250", "4\n");
    addTty("ttyACM0", "cdc_acm", nullptr);
    addTty("tty0", nullptr, nullptr);
    addTty("ttyUSB1", nullptr, nullptr);
    setenv("PENDRIX_EXTRA_PORTS", "/dev/pts/3:: /tmp/sim board :", 1);

    SRegistry reg;
    ASSERT_TRUE(reg.open(HKEY_LOCAL_MACHINE, kSerial, KEY_READ));
    SMapStringToString values;
    values.set("kept", "1");
    EXPECT_EQ(reg.enumValues(values), 7);
    EXPECT_EQ(pairs(values), "kept=1;"
                             "\\Device\\cdc_acm\\ttyACM0=ttyACM0;"
                             "\\Device\\serial8250\\ttyS2=ttyS2;"
                             "\\Device\\serial8250\\ttyS10=ttyS10;"
                             "\\Device\\cp210x\\ttyUSB0=ttyUSB0;"
                             "\\Device\\serial\\ttyUSB1=ttyUSB1;"
                             "\\Device\\extra0=/dev/pts/3;"
                             "\\Device\\extra1=/tmp/sim board");

    // Made from the system only: nothing written there is kept.
    SRegistry writer;
    ASSERT_TRUE(writer.create(HKEY_LOCAL_MACHINE, kSerial, KEY_ALL_ACCESS, REG_OPTION_NON_VOLATILE));
    EXPECT_FALSE(writer.setValue("COM1", "ttyS0"));
    EXPECT_EQ(writer.getLastResult(), ERROR_ACCESS_DENIED);
}

TEST_F(SRegistryTest, ToolChainKeysFromPath)
{
    std::string root = folder / "tc";
    SRegistry reg;
    SString value;
    ASSERT_TRUE(reg.open(HKEY_LOCAL_MACHINE, "software\\free software foundation\\WINAVR", KEY_READ));
    for (const char* name : {"GCC", "G++", "binutils"}) {
        ASSERT_TRUE(reg.getValue(name, value)) << name;
        EXPECT_EQ(str(value), root) << name;
    }
    EXPECT_FALSE(reg.getValue("missing", value));
    EXPECT_EQ(reg.getLastResult(), ERROR_FILE_NOT_FOUND);

    ASSERT_TRUE(reg.open(HKEY_LOCAL_MACHINE, "SOFTWARE\\WinAVR", KEY_READ));
    SMapStringToString installs;
    EXPECT_EQ(reg.enumValues(installs), 1);
    EXPECT_EQ(pairs(installs), "1=" + root);

    ASSERT_TRUE(reg.open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Atmel\\AVRTools", KEY_READ));
    ASSERT_TRUE(reg.getValue("AVRToolsPath", value));
    EXPECT_EQ(str(value), folder / "tools/");

    ASSERT_TRUE(reg.open(HKEY_LOCAL_MACHINE, "SOFTWARE", KEY_READ));
    SMapStringToString keys;
    keys.set("stale", "");
    EXPECT_EQ(reg.enumKeys(keys), 3);
    EXPECT_EQ(pairs(keys), "Free Software Foundation=;WinAVR=;Atmel=");

    usePath(folder / "empty");
    for (const char* key : {kGnu, "SOFTWARE\\WinAVR", "SOFTWARE\\Atmel\\AVRTools", "SOFTWARE\\Atmel"}) {
        EXPECT_FALSE(reg.open(HKEY_LOCAL_MACHINE, key, KEY_READ)) << key;
        EXPECT_EQ(reg.getLastResult(), ERROR_FILE_NOT_FOUND);
    }
}

TEST_F(SRegistryTest, WrittenToolChainValuesWinOverFoundOnes)
{
    SRegistry reader;
    ASSERT_TRUE(reader.open(HKEY_LOCAL_MACHINE, kGnu, KEY_READ));
    EXPECT_FALSE(reader.setValue("GCC", "/opt/avr"));
    EXPECT_EQ(reader.getLastResult(), ERROR_ACCESS_DENIED);

    SRegistry writer;
    ASSERT_TRUE(writer.create(HKEY_LOCAL_MACHINE, kGnu, KEY_ALL_ACCESS, REG_OPTION_NON_VOLATILE));
    EXPECT_TRUE(writer.setValue("GCC", "/opt/avr"));
    writer.close();

    SString value;
    ASSERT_TRUE(reader.open(HKEY_LOCAL_MACHINE, kGnu, KEY_READ));
    ASSERT_TRUE(reader.getValue("gcc", value));
    EXPECT_EQ(str(value), "/opt/avr");
    ASSERT_TRUE(reader.getValue("BINUTILS", value));
    EXPECT_EQ(str(value), folder / "tc");
    EXPECT_TRUE(pathExists(folder / "config/pendrix/registry.ini"));

    // Kept in the store after the tools are gone.
    usePath(folder / "empty");
    SMapStringToString values;
    ASSERT_TRUE(reader.open(HKEY_LOCAL_MACHINE, kGnu, KEY_READ));
    EXPECT_EQ(reader.enumValues(values), 1);
    EXPECT_EQ(pairs(values), "GCC=/opt/avr");
}

TEST_F(SRegistryTest, StoreKeysAndValues)
{
    SRegistry reg;
    EXPECT_FALSE(reg.open(HKEY_CURRENT_USER, "Software\\Telbo\\Test", KEY_READ));
    EXPECT_EQ(reg.getLastResult(), ERROR_FILE_NOT_FOUND);

    ASSERT_TRUE(reg.create(HKEY_CURRENT_USER, "Software\\Telbo\\Test", KEY_ALL_ACCESS, REG_OPTION_NON_VOLATILE));
    EXPECT_TRUE(reg.setValue("Pfad", "C:/Program Files/x = y"));
    EXPECT_TRUE(reg.setValue("Leer", "x"));
    EXPECT_TRUE(reg.setValue("leer", ""));
    for (const char* bad : {"", "a=b", "a\r\nb", "[x"}) {
        EXPECT_FALSE(reg.setValue(bad, "v")) << bad;
        EXPECT_EQ(reg.getLastResult(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_FALSE(reg.setValue("Zeile", "a\nb"));

    SRegistry other;
    ASSERT_TRUE(other.open(HKEY_CURRENT_USER, "software\\telbo\\test", KEY_READ));
    SString value = "unchanged";
    ASSERT_TRUE(other.getValue("LEER", value));
    EXPECT_EQ(str(value), "");
    SMapStringToString values;
    EXPECT_EQ(other.enumValues(values), 2);
    EXPECT_EQ(pairs(values), "Pfad=C:/Program Files/x = y;Leer=");

    ASSERT_TRUE(other.open(HKEY_CURRENT_USER, "Software", KEY_READ));
    SMapStringToString keys;
    EXPECT_EQ(other.enumKeys(keys), 1);
    EXPECT_EQ(pairs(keys), "Telbo=");
    EXPECT_FALSE(other.open(HKEY_LOCAL_MACHINE, "Software\\Telbo", KEY_READ));
}

TEST_F(SRegistryTest, UseWithoutOpenKeyShowsBox)
{
    BoxRecorder boxes;
    SRegistry reg;
    SString value = "unchanged";
    EXPECT_FALSE(reg.getValue("GCC", value));
    EXPECT_EQ(boxes.take(), "Fehler: Zugriff auf nicht geöffneten RegistryKey (valueName=GCC)");
    EXPECT_EQ(str(value), "unchanged");
    EXPECT_FALSE(reg.setValue("GCC", "x"));
    EXPECT_EQ(boxes.take(), "Fehler: Zugriff auf nicht geöffneten RegistryKey (valueName=GCC)");

    SMapStringToString map;
    map.set("a", "1");
    EXPECT_EQ(reg.enumKeys(map), 0);
    EXPECT_EQ(map.getCount(), 0);
    EXPECT_EQ(boxes.take(), "Fehler: Zugriff auf nicht geöffneten RegistryKey");
    map.set("a", "1");
    EXPECT_EQ(reg.enumValues(map), 0);
    EXPECT_EQ(map.getCount(), 1);
    EXPECT_EQ(boxes.take(), "Fehler: Zugriff auf nicht geöffneten RegistryKey");
}

}  // namespace
