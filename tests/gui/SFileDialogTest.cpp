// The file and folder dialogs under Xvfb, answered with real keys while their loop runs: chosen
// path, name and extension, the remembered folder, the default extension, cancelling.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "gui/SApplicationBasic.h"
#include "gui/SFileDialog.h"
#include "gui/SFolderDialog.h"
#include "gui/SWindow.h"
#include "platform/UiThread.h"
#include "support/DialogKeys.h"

namespace {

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
    }
    void TearDown() override
    {
        for (const char* name : {"alpha.txt", "beta.c", "neu.txt", "a.asm"})
            unlink((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }

    std::string folder;
    SWindow owner;
    DialogKeys keys;
};

TEST_F(SFileDialogTest, OpenGivesPathNameAndExtensionAndRemembersTheFolder)
{
    SFileDialog first;
    first.dialogId = "quelle";
    first.filter = "Textdateien|*.txt|Alle Dateien|*.*";
    first.filterIndex = 2;
    first.initialName = (folder + "/beta.c").c_str();
    keys.answer("Datei öffnen", {}, "");
    ASSERT_EQ(first.open(&owner, "Datei öffnen"), 1);
    EXPECT_EQ(std::string(first.path), folder + "/beta.c");
    EXPECT_STREQ(first.fileName, "beta.c");
    EXPECT_STREQ(first.extension, "c");
    EXPECT_EQ(std::string(applicationBasic.userConfig.getValue("SFileDialog", "quelle_lastFolder", "")), folder);

    // The next open starts in the remembered folder: Return takes its first file.
    SFileDialog second;
    second.dialogId = "quelle";
    keys.answer("Noch einmal", {}, "");
    ASSERT_EQ(second.open(&owner, "Noch einmal"), 1);
    EXPECT_EQ(std::string(second.initialName), folder);
    EXPECT_EQ(std::string(second.path), folder + "/alpha.txt");
    EXPECT_STREQ(second.extension, "txt");
}

TEST_F(SFileDialogTest, OpenTakesAPathTypedIntoTheLocationField)
{
    SFileDialog dialog;
    // First through a folder that does not exist: the field has nothing to complete from there.
    keys.answer("Datei eingeben", {{XK_l, XK_Control_L}}, folder + "/fehlt/a", false);
    keys.answer("Datei eingeben", {{XK_a, XK_Control_L}}, folder + "/alpha.txt");
    ASSERT_EQ(dialog.open(&owner, "Datei eingeben"), 1);
    EXPECT_EQ(std::string(dialog.path), folder + "/alpha.txt");

    // A dialog without a folder of its own starts where the last file was chosen.
    SFileDialog next;
    next.defaultExtension = "txt";
    next.initialName = "neu";
    keys.answer("Neue Datei", {}, "");
    ASSERT_EQ(next.save(&owner, "Neue Datei"), 1);
    EXPECT_EQ(std::string(next.path), folder + "/neu.txt");
}

TEST_F(SFileDialogTest, SaveAppendsTheDefaultExtensionAndEscapeCancels)
{
    SFileDialog dialog;
    dialog.defaultExtension = "txt";
    dialog.initialName = (folder + "/").c_str();
    keys.answer("Speichern unter", {{XK_a, XK_Control_L}}, folder + "/neu");
    ASSERT_EQ(dialog.save(&owner, "Speichern unter"), 1);
    EXPECT_EQ(std::string(dialog.path), folder + "/neu.txt");
    EXPECT_STREQ(dialog.fileName, "neu.txt");
    EXPECT_STREQ(dialog.extension, "txt");

    SFileDialog cancelled;
    cancelled.dialogId = "abbruch";
    keys.answer("Abbrechen", {{XK_Escape, 0}}, "", false);
    EXPECT_EQ(cancelled.open(&owner, "Abbrechen"), 0);
    EXPECT_STREQ(cancelled.path, "");
    EXPECT_STREQ(applicationBasic.userConfig.getValue("SFileDialog", "abbruch_lastFolder", "-"), "-");
}

TEST_F(SFileDialogTest, SaveAsksBeforeReplacingTheFileTheDefaultExtensionNames)
{
    std::ofstream(folder + "/a.asm") << "alt";
    SFileDialog dialog;
    dialog.defaultExtension = "asm";
    dialog.initialName = (folder + "/a").c_str();
    // The question bears the dialog's title: while it shows, two windows do. Escape says no and
    // leaves the dialog open; Return says yes. One Return each: a second would answer unseen.
    int asked = 0;
    for (KeySym answer : {XK_Escape, XK_Return}) {
        keys.then([] { return xinput::windowsTitled("Sichern", true) == 1; });
        keys.then([] {
            xinput::press(XK_Return);
            return true;
        });
        keys.then([&asked] { return xinput::windowsTitled("Sichern", true) == 2 && ++asked; });
        keys.then([answer] {
            xinput::press(answer);
            return true;
        });
        keys.then([] { return xinput::windowsTitled("Sichern", false) < 2; });
    }
    ASSERT_EQ(dialog.save(&owner, "Sichern"), 1);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(std::string(dialog.path), folder + "/a.asm");
}

TEST_F(SFileDialogTest, CancelledFolderBrowserGivesNothing)
{
    SFolderDialog cancelled;
    keys.answer("Kein Ordner", {{XK_Escape, 0}}, "", false);
    EXPECT_EQ(cancelled.browse(&owner, "Kein Ordner"), 0);
    EXPECT_STREQ(cancelled.path, "");
}

}  // namespace
