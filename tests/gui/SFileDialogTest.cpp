// The file and folder dialogs under Xvfb, answered with real keys while their loop runs: chosen
// path, name and extension, the remembered folder, the default extension, cancelling.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gui/SApplicationBasic.h"
#include "gui/SFileDialog.h"
#include "gui/SFolderDialog.h"
#include "gui/SWindow.h"
#include "platform/UiThread.h"
#include "XInput.h"

namespace {

// Steps run one per timer tick while a dialog's loop runs; a step returns false to be tried again.
std::vector<std::function<bool()>> steps;
size_t nextStep = 0;
void runStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (nextStep < steps.size() && steps[nextStep]())
        ++nextStep;
}

// Once the dialog titled title has the focus: the keys, then the text typed, then Return.
void answer(const std::string& title, std::initializer_list<std::pair<KeySym, KeySym>> keys, const std::string& text,
            bool enter = true)
{
    steps.push_back([title] { return xinput::shownWindowTitled(title, true); });
    for (auto [key, modifier] : keys)
        steps.push_back([key, modifier] {
            if (modifier)
                xinput::key(modifier, true);
            xinput::key(key, true);
            xinput::key(key, false);
            if (modifier)
                xinput::key(modifier, false);
            return true;
        });
    for (char c : text) {
        steps.push_back([c] {
            xinput::key(xinput::symbolOf(c), true);
            xinput::key(xinput::symbolOf(c), false);
            return true;
        });
    }
    // The chooser may still be reading the folder typed into it: Return again until it has closed.
    if (enter)
        steps.push_back([title, tick = 0]() mutable {
            if (!xinput::shownWindowTitled(title, false))
                return true;
            if (tick++ % 25 == 0) {
                xinput::key(XK_Return, true);
                xinput::key(XK_Return, false);
            }
            return false;
        });
}

class SFileDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The file chooser keeps its settings and recent files: here in memory and a private folder.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        static std::string data = testing::TempDir() + "filedialog-data";
        mkdir(data.c_str(), 0700);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        if (!applicationBasic.userConfig.isOpen()) {
            static std::string config = testing::TempDir() + "filedialog-config";
            mkdir(config.c_str(), 0700);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        }
    }
    void SetUp() override
    {
        folder = testing::TempDir() + "pendrix-dialog-" + std::to_string(getpid());
        mkdir(folder.c_str(), 0700);
        std::ofstream(folder + "/alpha.txt") << "a";
        std::ofstream(folder + "/beta.c") << "b";
        owner.designedRect.set(0, 0, 300, 200, 0);
        owner.style = WS_POPUP | WS_VISIBLE;
        ASSERT_TRUE(owner.create(nullptr));
        steps.clear();
        nextStep = 0;
        timer = SetTimer(nullptr, 0, 20, runStep);
    }
    void TearDown() override
    {
        KillTimer(nullptr, timer);
        for (const char* name : {"alpha.txt", "beta.c", "neu.txt"})
            unlink((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }

    std::string folder;
    SWindow owner;
    UINT_PTR timer = 0;
};

TEST_F(SFileDialogTest, OpenGivesPathNameAndExtensionAndRemembersTheFolder)
{
    SFileDialog first;
    first.dialogId = "quelle";
    first.filter = "Textdateien|*.txt|Alle Dateien|*.*";
    first.filterIndex = 2;
    first.initialName = (folder + "/beta.c").c_str();
    answer("Datei öffnen", {}, "");
    ASSERT_EQ(first.open(&owner, "Datei öffnen"), 1);
    EXPECT_EQ(std::string(first.path), folder + "/beta.c");
    EXPECT_STREQ(first.fileName, "beta.c");
    EXPECT_STREQ(first.extension, "c");
    EXPECT_EQ(std::string(applicationBasic.userConfig.getValue("SFileDialog", "quelle_lastFolder", "")), folder);

    // The next open starts in the remembered folder: Return takes its first file.
    SFileDialog second;
    second.dialogId = "quelle";
    answer("Noch einmal", {}, "");
    ASSERT_EQ(second.open(&owner, "Noch einmal"), 1);
    EXPECT_EQ(std::string(second.initialName), folder);
    EXPECT_EQ(std::string(second.path), folder + "/alpha.txt");
    EXPECT_STREQ(second.extension, "txt");
}

TEST_F(SFileDialogTest, SaveAppendsTheDefaultExtensionAndEscapeCancels)
{
    SFileDialog dialog;
    dialog.defaultExtension = "txt";
    dialog.initialName = (folder + "/").c_str();
    answer("Speichern unter", {{XK_a, XK_Control_L}}, folder + "/neu");
    ASSERT_EQ(dialog.save(&owner, "Speichern unter"), 1);
    EXPECT_EQ(std::string(dialog.path), folder + "/neu.txt");
    EXPECT_STREQ(dialog.fileName, "neu.txt");
    EXPECT_STREQ(dialog.extension, "txt");

    SFileDialog cancelled;
    cancelled.dialogId = "abbruch";
    answer("Abbrechen", {{XK_Escape, 0}}, "", false);
    EXPECT_EQ(cancelled.open(&owner, "Abbrechen"), 0);
    EXPECT_STREQ(cancelled.path, "");
    EXPECT_STREQ(applicationBasic.userConfig.getValue("SFileDialog", "abbruch_lastFolder", "-"), "-");
}

TEST_F(SFileDialogTest, CancelledFolderBrowserGivesNothing)
{
    SFolderDialog cancelled;
    answer("Kein Ordner", {{XK_Escape, 0}}, "", false);
    EXPECT_EQ(cancelled.browse(&owner, "Kein Ordner"), 0);
    EXPECT_STREQ(cancelled.path, "");
}

}  // namespace
