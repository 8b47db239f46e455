// System texts, environment variables and the XDG special folders.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "KIV_SYSTEM/SSystem.h"
#include "support/EnvGuard.h"
#include "support/TempFolder.h"

namespace {

TEST(SSystem, ErrorTextIsTheSystemsWordingOrUnknownWithItsNumber)
{
    EXPECT_STREQ(SSystem::getErrorText(ENOENT), strerror(ENOENT));
    EXPECT_STREQ(SSystem::getErrorText(12345), "Unbekannter Fehler 12.345.");
}

TEST(SSystem, EnvironmentVariableIsTrimmedAndWhole)
{
    EnvGuard padded("PENDRIX_TEST_VALUE", "  ein Wert \t");
    EXPECT_STREQ(SSystem::getEnvironmentVariable("PENDRIX_TEST_VALUE"), "ein Wert");

    std::string longValue(5000, 'x');
    EnvGuard large("PENDRIX_TEST_LONG", longValue.c_str());
    EXPECT_EQ(SSystem::getEnvironmentVariable("PENDRIX_TEST_LONG").getLength(), 5000);

    EnvGuard unset("PENDRIX_TEST_UNSET", nullptr);
    EXPECT_STREQ(SSystem::getEnvironmentVariable("PENDRIX_TEST_UNSET"), "");
}

TEST(SSystem, SpecialFoldersAreTheXdgConfigurationFolders)
{
    TempFolder folder;
    EnvGuard home("XDG_CONFIG_HOME", (folder.path + "/").c_str());
    EnvGuard dirs("XDG_CONFIG_DIRS", (folder.path + ":/etc/xdg").c_str());
    EXPECT_EQ(std::string(SSystem::getSpecialFolder(CSIDL_APPDATA, 0)), folder.path);
    EXPECT_EQ(std::string(SSystem::getSpecialFolder(CSIDL_COMMON_APPDATA, 0)), folder.path);
    EXPECT_STREQ(SSystem::getSpecialFolder(CSIDL_SYSTEM, 0), "");
    EXPECT_STREQ(SSystem::getSpecialFolder(CSIDL_WINDOWS, 1), "");

    EnvGuard missing("XDG_CONFIG_HOME", (folder / "neu/config").c_str());
    EXPECT_STREQ(SSystem::getSpecialFolder(CSIDL_APPDATA, 0), "");
    EXPECT_FALSE(pathExists(folder / "neu"));
    EXPECT_EQ(std::string(SSystem::getSpecialFolder(CSIDL_APPDATA, 1)), folder / "neu/config");
    EXPECT_TRUE(pathExists(folder / "neu/config"));

    EnvGuard relative("XDG_CONFIG_HOME", "relativ");
    EnvGuard userHome("HOME", folder.path.c_str());
    EXPECT_EQ(std::string(SSystem::getSpecialFolder(CSIDL_APPDATA, 1)), folder / ".config");
}

}  // namespace
