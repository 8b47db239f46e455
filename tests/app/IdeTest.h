// Shared by the IDE's suites: the program's resources served from the source tree (and the
// suites' fixtures), set up once per process, and a fixture that answers and keeps message boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/SResources.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"
#include "support/TempFolder.h"

// The source tree's root, absolute (the compiler may be handed paths relative to the build folder).
inline const std::string& sourceTree()
{
    static const std::string root = PENDRIX_SOURCE_DIR;
    return root;
}

inline std::string appFixture(const std::string& name)
{
    return sourceTree() + "/tests/app/fixtures/" + name;
}

// The program folder, whose "KIV-Resourcen" names resources/, the generated MCU database's folder
// and tests/app/fixtures as resource directories.
inline const std::string& useSourceResources()
{
    static TempFolder programFolder;
    static const bool ready = [] {
        std::filesystem::create_directories(programFolder.path + "/KIV-Resourcen");
        std::ofstream(programFolder.path + "/KIV-Resourcen/resource.ini")
            << "[StandardResourcePath]\r\nquelle=" << sourceTree() << "/resources\r\nerzeugt=" << PENDRIX_GENERATED_RESOURCES
            << "\r\nproben=" << sourceTree()
            << "/tests/app/fixtures\r\n";
        std::ofstream(programFolder.path + "/KIV-Resourcen/controlpos.ini") << "\r\n";
        resourceArchiveMarker[10] = '0';
        globalResources.setProgramDirectory(programFolder.path.c_str());
        globalResources.init();
        resourceArchiveMarker[10] = '1';
        // The resources save resource.ini as the program ends, after this folder is gone:
        // the box that reports it has no one to answer it then.
        std::atexit([] { setMessageBoxPresenter([](const MessageBoxRequest&) { return IDOK; }); });
        return true;
    }();
    (void)ready;
    return programFolder.path;
}

// The user-interface thread and the resources for the suite; every box of a test is kept in
// boxes and answered with boxAnswer.
class IdeTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        useSourceResources();
    }
    void SetUp() override
    {
        setMessageBoxPresenter([this](const MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return boxAnswer;
        });
    }
    void TearDown() override { setMessageBoxPresenter(nullptr); }

    int boxAnswer = IDOK;
    std::vector<std::string> boxes;
};
