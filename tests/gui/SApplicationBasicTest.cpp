// Program paths, the configuration files in the user's folder, and the timed pump.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/SApplicationBasic.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/UiThread.h"
#include "platform/WindowRecord.h"
#include "support/EnvGuard.h"
#include "support/TempFolder.h"

namespace {

int delivered = 0;

LRESULT countingProc(HWND, UINT, WPARAM, LPARAM)
{
    ++delivered;
    return 0;
}

TEST(SApplicationBasic, KnowsItsProgramFromTheCommandLine)
{
    SApplicationBasic basic;
    ASSERT_GT(basic.arguments.getCount(), 0);
    EXPECT_EQ(basic.programPath, basic.arguments.getAt(0));
    EXPECT_TRUE(basic.programPath.endsWith("test_gui"));
    EXPECT_FALSE(basic.programDirectory.endsWith("/"));
    EXPECT_TRUE(basic.programPath.startsWith(basic.programDirectory));
}

TEST(SApplicationBasic, UserConfigurationLivesInAFolderNamedAfterTheProgram)
{
    TempFolder home;
    const char* before = std::getenv("XDG_CONFIG_HOME");
    std::string saved = before ? before : "";
    setenv("XDG_CONFIG_HOME", home.path.c_str(), 1);
    {
        SApplicationBasic basic;
        std::vector<MessageBoxRequest> boxes;
        setMessageBoxPresenter([&](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
        basic.programPath = "";
        EXPECT_EQ(basic.openComputerConfigFile(), 0) << "no program name, no file";
        setMessageBoxPresenter(nullptr);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind("Fehler in SApplication::openComputerConfigFile(..): Der Dateiname der "
                                      "Anwendung konnte nicht ermittelt werden.\r\nEventuell haben Sie",
                                      0),
                  0u);
        EXPECT_EQ(boxes[0].caption, "Fehler !");

        basic.programPath = "/opt/werkzeug/ide";
        ASSERT_EQ(basic.openUserConfigFile(), 1);
        basic.userConfig.setValue("setup", "sprache", "de");
        EXPECT_EQ(basic.openUserConfigFile(), 1) << "a second open reuses the file";
        ASSERT_EQ(basic.userConfig.save(), 1);
    }
    EXPECT_NE(readBytes(home / "ide/ide.cfg").find("sprache=de"), std::string::npos);
    if (before)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(SApplicationBasic, MissingUserFolderIsMadeAndWithoutOneNothingIsWritten)
{
    TempFolder folder;
    writeBytes(folder / "datei", "");
    EnvGuard xdg("XDG_CONFIG_HOME", nullptr);
    // A title no one else uses: a path built from an empty folder would be /pendrix-probe-cfg/.
    const std::string title = "pendrix-probe-cfg";
    const std::string rootFolder = "/" + title;
    struct Case {
        const char* home;  // relative to the temporary folder; nullptr: HOME unset
        bool opens;
    } cases[] = {
        {"konto", true},         // an account without ~/.config
        {nullptr, false},        // no home at all
        {"datei/konto", false},  // a home below a file: the folder cannot be made
    };
    ASSERT_EQ(mkdir((folder / "konto").c_str(), 0700), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home ? c.home : "(kein HOME)");
        EnvGuard home("HOME", c.home ? (folder / c.home).c_str() : nullptr);
        std::vector<MessageBoxRequest> boxes;
        setMessageBoxPresenter([&](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
        {
            SApplicationBasic basic;
            basic.programPath = ("/opt/" + title).c_str();
            EXPECT_EQ(basic.openUserConfigFile(), c.opens ? 1 : 0);
            if (c.opens) {
                basic.userConfig.setValue("setup", "sprache", "de");
                EXPECT_EQ(basic.userConfig.save(), 1);
            }
        }
        setMessageBoxPresenter(nullptr);
        if (c.opens) {
            EXPECT_NE(readBytes(folder / ("konto/.config/" + title + "/" + title + ".cfg")).find("sprache=de"),
                      std::string::npos);
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Fehler in SApplication::openUserConfigFile(..): Der Ordner für die "
                                     "Konfigurationsdatei konnte nicht ermittelt oder angelegt werden.");
            EXPECT_EQ(boxes[0].caption, "Fehler !");
        }
        if (pathExists(rootFolder)) {
            ADD_FAILURE() << "written outside the configuration folder: " << rootFolder;
            std::remove((rootFolder + "/" + title + ".cfg").c_str());
            rmdir(rootFolder.c_str());
        }
    }
}

TEST(SApplicationBasic, PumpRunsForItsTimeOrUntilTheFlagDrops)
{
    platform::initUiThread();
    HWND window = platform::createWindowRecord(countingProc);
    delivered = 0;
    PostMessage(window, WM_USER, 0, 0);
    EXPECT_EQ(SApplicationBasic::pumpMessages(0, nullptr), 1);
    EXPECT_EQ(delivered, 0) << "a pump of no time takes no message";

    PostMessage(window, WM_USER, 0, 0);
    int keepRunning = 0;
    EXPECT_EQ(SApplicationBasic::pumpMessages(5000, &keepRunning), 0);
    EXPECT_EQ(delivered, 1) << "a dropped flag ends the pump after one message";

    EXPECT_EQ(SApplicationBasic::pumpMessages(20, nullptr), 1);
    EXPECT_EQ(delivered, 2);

    PostQuitMessage(3);
    EXPECT_EQ(SApplicationBasic::pumpMessages(5000, &keepRunning), 0) << "the dropped flag decides, not the quit";
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0)) << "the quit is kept for the main loop";
    EXPECT_EQ(msg.wParam, 3u);
    platform::destroyWindowRecord(window);
}

}  // namespace
