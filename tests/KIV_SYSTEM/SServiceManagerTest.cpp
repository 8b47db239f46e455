// Tests of the driver queries against a sysfs fixture, and of the operations Linux leaves to the system.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "KIV_SYSTEM/SServiceManager.h"
#include "KIV_UTIL/SStringList.h"
#include "support/BoxRecorder.h"
#include "support/TempFolder.h"

namespace {

class SServiceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* dir : {"module", "module/cp210x", "module/cdc_acm", "module/usbserial", "module/loading",
                                "bus", "bus/usb-serial", "bus/usb-serial/drivers", "bus/usb-serial/drivers/ftdi_sio"})
            mkdir((sys / dir).c_str(), 0755);
        writeBytes(sys / "module/cp210x/initstate", "live\n");
        writeBytes(sys / "module/cdc_acm/initstate", "live\n");
        writeBytes(sys / "module/loading/initstate", "coming\n");
        SServiceSCM::setSysfsRoot(sys.path.c_str());
    }
    void TearDown() override { SServiceSCM::setSysfsRoot(""); }

    TempFolder sys;
};

TEST_F(SServiceManagerTest, ExistsAndRunningFromSysfs)
{
    const struct {
        const char* name;
        int exists;
        int running;
    } cases[] = {
        {"cp210x", 1, 1},    // loaded module
        {"cdc-acm", 1, 1},   // "-" as the kernel's "_"
        {"usbserial", 1, 1}, // built in: no initstate
        {"ftdi_sio", 1, 1},  // usb-serial driver
        {"loading", 1, 0},   // module not yet live
        {"giveio", 0, 0},
        {"", 0, 0},
        {"../module/cp210x", 0, 0},
        {"..", 0, 0},
    };
    SServiceManager manager;
    for (const auto& c : cases) {
        EXPECT_EQ(manager.exists(c.name), c.exists) << c.name;
        EXPECT_EQ(manager.isRunning(c.name), c.running) << c.name;
    }

    SServiceSCM::setSysfsRoot((sys / "missing").c_str());
    EXPECT_EQ(SServiceSCM().getHandle(), nullptr);
    EXPECT_EQ(manager.exists("cp210x"), 0);
}

TEST_F(SServiceManagerTest, ChangingDriversFailsWithGermanText)
{
    BoxRecorder boxes;
    SServiceManager manager;
    const char* argv[] = {"x"};
    int results[] = {
        manager.start("cp210x", 1, argv), manager.stop("cp210x"), manager.control("cp210x", SERVICE_CONTROL_PAUSE),
        manager.setDescription("cp210x", "Treiber"), manager.deleteService("cp210x"),
    };
    for (int result : results)
        EXPECT_EQ(result, 0);
    EXPECT_EQ(errno, EOPNOTSUPP);
    EXPECT_STREQ(manager.getErrorText().getBuffer(),
                 "Fehler: Das Entfernen des Treibers \"cp210x\" ist unter Linux nicht möglich: "
                 "Kernel-Treiber verwaltet das System.");
    EXPECT_TRUE(boxes.boxes.empty());

    EXPECT_EQ(manager.install("giveio", "giveio", "/tmp/giveio.sys"), 0);
    std::string box = boxes.take();
    const std::string expected = "SServiceMansger::CreateService(...)\r\nFehler: Das Installieren des Treibers \"giveio\"";
    EXPECT_EQ(box.rfind(expected, 0), 0u) << box;
}

TEST_F(SServiceManagerTest, EnumeratesByState)
{
    SStringList names;
    names.add("kept");
    EXPECT_EQ(SServiceManager::enumServices(names, SERVICE_DRIVER, SERVICE_INACTIVE), 2);
    EXPECT_STREQ(names.getAt(1).getBuffer(), "loading");

    names.removeAll();
    EXPECT_EQ(SServiceManager::enumServices(names, SERVICE_DRIVER, SERVICE_ACTIVE), 4);
    for (const char* running : {"cp210x", "cdc_acm", "usbserial", "ftdi_sio"})
        EXPECT_GE(names.find(running), 0) << running;
}

}  // namespace
