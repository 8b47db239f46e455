// The bootloader burn dialog under Xvfb: progress on show, closing itself, and aborts by click and by closing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/SKelvoControlBurnWnd.h"
#include "gui/SApplicationBasic.h"
#include "gui/SFrameWindow.h"
#include "gui/SResources.h"
#include "platform/MessageQueue.h"
#include "platform/UiThread.h"
#include "rig/SimBoard.h"
#include "support/Bytes.h"
#include "support/ResourceFolder.h"
#include "support/Screenshot.h"
#include "support/TempFolder.h"
#include "support/XInput.h"

namespace {

using testsupport::memOf;
using testsupport::randomBytes;

const char* const dialogTitle = "Daten auf kelvoControl brennen";

// The bootloader peer, slowed to the line's pace so that a transfer lasts long enough to watch.
rig::SimBoard::Config bootloader(const char* pace)
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer(), "--protocol", "boot", "--chip", "atmega328p", "--pace", pace};
    return config;
}

// Writes the dialog as the screen shows it into the folder PENDRIX_SCREENSHOTS names, when it is set.
void screenshot(HWND window, const char* name)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT origin = xinput::onScreen(window, 0, 0);
    testsupport::screenshot(xinput::display(), DefaultRootWindow(xinput::display()), origin.x, origin.y,
                            unsigned(client.right), unsigned(client.bottom), name);
}

// Steps run one per timer tick while the modal loop runs; a step returns false to be tried again. The
// pointer's waits pump messages, so a tick may come while a step runs: it waits for the next.
std::vector<std::function<bool()>> steps;
size_t nextStep = 0;
bool stepRunning = false;
void runStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (stepRunning || nextStep >= steps.size())
        return;
    stepRunning = true;
    if (steps[nextStep]())
        ++nextStep;
    stepRunning = false;
}

class Hauptfenster : public SFrameWindow {
public:
    Hauptfenster()
    {
        showBadge = 0;
        designedRect.set(20, 20, 500, 400, 0);
        style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    }
    const char* className() const override { return "Hauptfenster"; }
};

class SKelvoControlBurnDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        // Resources a suite before this one set up stay in use.
        if (!globalResources.controlPositions.isOpen()) {
            program = new TempFolder;
            mkdir((program->path + "/KIV-Resourcen").c_str(), 0700);
            FILE* positions = fopen((program->path + "/KIV-Resourcen/controlpos.ini").c_str(), "w");
            fputs("[Standard-Styles]\r\n", positions);
            fclose(positions);
            resourceArchiveMarker[10] = '0';
            globalResources.setProgramDirectory(program->path.c_str());
            globalResources.init();
            resourceArchiveMarker[10] = '1';
        }
        copySourceImages();
    }
    static void TearDownTestSuite()
    {
        if (!program)
            return;
        std::string folder = program->path + "/KIV-Resourcen/";
        globalResources.controlPositions.open((folder + "controlpos.ini").c_str(), 0, 1);
        globalResources.resourceIni.open((folder + "resource.ini").c_str(), 0, 1);
        delete program;
        program = nullptr;
    }
    static inline TempFolder* program = nullptr;

    void SetUp() override
    {
        steps.clear();
        nextStep = 0;
        ASSERT_TRUE(frame.create(nullptr));
        dialog = std::make_unique<SKelvoControlBurnWnd>();
        dialog->parentWindow = &frame;
    }

    // Runs the dialog modally over the board with the steps; true when every step ran.
    bool burnThroughDialog(rig::SimBoard& board, SMem* flash, SMem* eeprom)
    {
        EXPECT_TRUE(board.start()) << board.error();
        dialog->setPort(board.port().c_str());
        UINT_PTR timer = SetTimer(nullptr, 0, 20, runStep);
        EXPECT_EQ(dialog->burnModal(flash, eeprom), 1);
        KillTimer(nullptr, timer);
        board.stop();
        return nextStep == steps.size();
    }

    void waitForDialog()
    {
        steps.push_back([] { return xinput::shownWindowTitled(dialogTitle, false); });
    }
    // Once a block has gone over, the progress bar shows and has moved.
    void waitForProgress()
    {
        steps.push_back([this] {
            return IsWindowVisible(dialog->progressBar.handle) && dialog->progressBar.getPos() > 0;
        });
    }
    void waitForEnd()
    {
        steps.push_back([this] { return std::string(dialog->cancelButton.getWindowText().getBuffer()) == "schließen"; });
    }
    void clickButton()
    {
        steps.push_back([this] {
            xinput::click(dialog->cancelButton.handle, 40, 10);
            return true;
        });
    }
    std::string status() { return dialog->statusText.getWindowText().getBuffer(); }

    Hauptfenster frame;
    std::unique_ptr<SKelvoControlBurnWnd> dialog;
};

}  // namespace

// Burned and verified with the progress on show; the button then reads "schließen" and closes the dialog->
TEST_F(SKelvoControlBurnDialogTest, BurnsWithProgressAndClosesByTheButton)
{
    const std::string flash = randomBytes(6000, 1), eeprom = randomBytes(200, 2);
    SMem flashMem = memOf(flash), eepromMem = memOf(eeprom);
    rig::SimBoard board(bootloader("115200"));
    waitForDialog();
    waitForProgress();
    // The board's picture shows on the white dialog.
    steps.push_back([this] { return xinput::pixel(dialog->boardPicture.handle, 175, 105) != RGB(255, 255, 255); });
    steps.push_back([this] {
        EXPECT_EQ(dialog->progressBar.maximum, 6200);
        EXPECT_NE(status().find("brenne Flash 6.000 Bytes"), std::string::npos) << status();
        EXPECT_TRUE(dialog->boardPicture.image.getBitmap()) << "the board's picture is among the resources";
        screenshot(dialog->handle, "burn-dialog");
        return true;
    });
    waitForEnd();
    std::string finalStatus;
    steps.push_back([&] {
        finalStatus = status();
        EXPECT_EQ(dialog->progressBar.getPos(), 6200);
        EXPECT_TRUE(IsWindowEnabled(dialog->cancelButton.handle));
        EXPECT_FALSE(IsWindowEnabled(frame.handle)) << "the owner is disabled while the dialog runs";
        return true;
    });
    clickButton();
    EXPECT_TRUE(burnThroughDialog(board, &flashMem, &eepromMem)) << "stuck at step " << nextStep;
    EXPECT_EQ(dialog->resultText, "");
    EXPECT_EQ(finalStatus, "OK, erfolgreich gebrannt.");
    EXPECT_EQ(dialog->exitCode, 2);
    EXPECT_TRUE(std::string(board.flash().begin(), board.flash().begin() + 6000) == flash);
    EXPECT_TRUE(std::string(board.eeprom().begin(), board.eeprom().begin() + 200) == eeprom);
    EXPECT_FALSE(IsWindow(dialog->handle));
    EXPECT_TRUE(IsWindowEnabled(frame.handle));
}

// A click on the button mid-transfer, or closing the window, breaks the transfer off: "Abgebrochen.", the
// image only partly written, the board reset.
TEST_F(SKelvoControlBurnDialogTest, AbortByTheButtonAndByClosing)
{
    for (bool byClosing : {false, true}) {
        SCOPED_TRACE(byClosing ? "closing" : "button");
        steps.clear();
        nextStep = 0;
        const std::string flash = randomBytes(20000, 3);
        SMem flashMem = memOf(flash);
        rig::SimBoard board(bootloader("38400"));
        waitForDialog();
        waitForProgress();
        std::string finalStatus;
        if (byClosing) {
            steps.push_back([this] {
                PostMessage(dialog->handle, WM_CLOSE, 0, 0);
                return true;
            });
        } else {
            clickButton();
            waitForEnd();
            steps.push_back([&] {
                finalStatus = status();
                return true;
            });
            clickButton();
        }
        EXPECT_TRUE(burnThroughDialog(board, &flashMem, nullptr)) << "stuck at step " << nextStep;
        EXPECT_EQ(dialog->resultText, "Abgebrochen.");
        EXPECT_EQ(finalStatus, byClosing ? "" : "Abgebrochen.");
        EXPECT_NE(board.log().find("block"), std::string::npos) << board.log();
        EXPECT_EQ(board.log().find("sum"), std::string::npos) << board.log();
        EXPECT_NE(board.log().find("reset"), std::string::npos) << board.log();
        EXPECT_TRUE(std::string(board.flash().begin(), board.flash().begin() + 64) == flash.substr(0, 64));
        EXPECT_EQ(board.flash()[19999], 0xFF) << "the last block never went over";
        EXPECT_FALSE(IsWindow(dialog->handle));
    }
}

// With the close-after flag the transfer ends the modal run itself, with exit code 0; the same dialog
// runs again.
TEST_F(SKelvoControlBurnDialogTest, CloseAfterEndsTheDialogWithoutTheUser)
{
    dialog->closeAfter = 1;
    for (unsigned run = 0; run < 2; run++) {
        SCOPED_TRACE(run);
        const std::string flash = randomBytes(1000, 4 + run);
        SMem flashMem = memOf(flash);
        rig::SimBoard board(bootloader("115200"));
        EXPECT_TRUE(burnThroughDialog(board, &flashMem, nullptr));
        EXPECT_EQ(dialog->exitCode, 0);
        EXPECT_EQ(dialog->resultText, "");
        EXPECT_TRUE(std::string(board.flash().begin(), board.flash().begin() + 1000) == flash);
        EXPECT_FALSE(IsWindow(dialog->handle));
    }
}
