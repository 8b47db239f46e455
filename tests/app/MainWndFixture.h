// Shared by the build suites: a shown main window with its editor and output pane, a program
// folder of its own, the tool chain's setting, and the build's parameter map as a build fills it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "IdeTest.h"
#include "KIV_EVENT/SEvent.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "TELBO_BRENNIX_PKG/BrennixConfig.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "app/MainWnd.h"
#include "gui/SApplication.h"
#include "gui/SApplicationBasic.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"
#include "support/PageScript.h"
#include "support/TempFolder.h"

inline std::string str(const SString& s)
{
    return std::string(s.getBuffer(), static_cast<size_t>(s.getLength()));
}

class MainWndFixture : public IdeTest {
protected:
    void SetUp() override
    {
        IdeTest::SetUp();
        keptProgramDirectory = applicationBasic.programDirectory;
        applicationBasic.programDirectory = program.path.c_str();
        std::filesystem::create_directory(resources());
        // The window alone, without the file a test program's command line would name.
        applicationBasic.arguments.removeAll();
        applicationBasic.arguments.add("pendrix");
        mainWnd.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        ASSERT_TRUE(mainWnd.create(nullptr));
        application.mainWindow = &mainWnd;
        setSetting("winavrPath", "/usr");
        // The editor with the output pane below it.
        mainWnd.welcomePage.shown = 0;
        mainWnd.outputWindow.shown = 1;
        mainWnd.layoutPanes();
        ASSERT_TRUE(mainWnd.outputWindow.view.waitForLoads(1, 30000)) << "the web process did not start";
    }

    void TearDown() override
    {
        application.mainWindow = nullptr;
        applicationBasic.programDirectory = keptProgramDirectory;
        IdeTest::TearDown();
    }

    // A programming setting, stored as the settings page stores it: through the workflow's bus.
    void setSetting(const char* key, const std::string& value)
    {
        SEvent event;
        event.eventClass = BrennixConfig::eventClass;
        event.code = BrennixConfig::eventSet;
        event.text = (std::string(key) + "=" + value).c_str();
        ASSERT_EQ(mainWnd.worker.sendEvent(&event), 1);
    }

    std::string resources() const { return program.path + "/KIV-Resourcen"; }

    // A fixture source copied into the work folder under name, opened in the editor.
    std::string openCopy(const std::string& fixture, const std::string& name)
    {
        std::string path = work / name;
        std::filesystem::copy_file(appFixture(fixture), path, std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(mainWnd.editor.openFile(path.c_str()), 1) << path;
        return path;
    }

    // The build parameter map of the source at path, all sixteen keys in their order.
    static void fillParams(SMapStringToString& params, const std::string& path, const char* mcu, const char* sim,
                           const char* compilerOptions = "", const char* linkerOptions = "")
    {
        SString lower = mcu;
        lower.toLower();
        const char* keys[] = {"FILETITEL", "FILEEXT", "FILEPFAD", "WINAVRPATH", "MCU", "mcu", "BOARDID", "PORT",
                              "SIM", "COMPOPTIONS", "LINKOPTIONS", "FILEEEPROM", "LOCK", "FUSEL", "FUSEH", "FUSEE"};
        SString values[] = {SFileSystem::getFileTitle(path.c_str()), SFileSystem::getExtension(path.c_str()),
                            SFileSystem::getDirectory(path.c_str()), "/usr", mcu, lower, "sonst", "ttyUSB0", sim,
                            compilerOptions, linkerOptions, "", "", "", "", ""};
        for (size_t i = 0; i < std::size(keys); ++i)
            params.set(keys[i], values[i]);
    }

    // A page's text with its non-breaking blanks as blanks.
    static std::string plain(std::string text)
    {
        for (size_t at = text.find("\xC2\xA0"); at != std::string::npos; at = text.find("\xC2\xA0", at))
            text.replace(at, 2, " ");
        return text;
    }

    std::string script(const char* code) { return pagescript::run(mainWnd.outputWindow.view, code); }

    std::string paneText() { return script("document.body ? document.body.innerText : ''"); }
    std::string paneHtml() { return script("document.body ? document.body.innerHTML : ''"); }

    TempFolder program;
    TempFolder work;
    SString keptProgramDirectory;
    MainWnd mainWnd;
};
