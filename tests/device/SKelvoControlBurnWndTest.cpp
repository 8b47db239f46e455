// The serial bootloader transfer against the bootloader peer: both header formats, refusals before writing, abort, silence.
#include "device/SKelvoControlBurnWnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/MainContext.h"
#include "platform/MessageQueue.h"
#include "platform/UiThread.h"
#include "rig/SimBoard.h"
#include "support/Bytes.h"
#include "support/PtyPeer.h"

namespace {

using testsupport::memOf;
using testsupport::randomBytes;

rig::SimBoard::Config bootloader(std::vector<std::string> options)
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer(), "--protocol", "boot", "--chip", "atmega328p"};
    config.peer.insert(config.peer.end(), options.begin(), options.end());
    return config;
}

// Records what the transfer shows; may break the transfer off once a block is under way.
class Burner : public SKelvoControlBurnWnd {
public:
    int abortAt = -1;
    int lastPosition = -1, maximum = -1, finished = 0;
    std::vector<std::string> statuses;

protected:
    void showStatus(const SString& text, COLORREF, int) override { statuses.push_back(text.getBuffer()); }
    void showPicture(const SString&) override {}
    void showProgress(int, int max, int position) override
    {
        if (max >= 0)
            maximum = max;
        lastPosition = position;
        if (abortAt >= 0 && position >= abortAt)
            requestAbort();
    }
    void showFinished() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = 1;
        ended.notify_all();
    }

public:
    // Waits for the transfer's end without dispatching anything on this thread.
    bool waitFinished()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return ended.wait_for(lock, std::chrono::seconds(60), [this] { return finished == 1; });
    }

private:
    std::mutex mutex;
    std::condition_variable ended;
};

class SKelvoControlBurnWndTest : public testing::Test {
protected:
    void SetUp() override { platform::initUiThread(); }

    // Runs one transfer to its end against the board.
    void burn(rig::SimBoard& board, SMem* flash, SMem* eeprom)
    {
        ASSERT_TRUE(board.start()) << board.error();
        burner.setPort(board.port().c_str());
        burner.flashImage = flash;
        burner.eepromImage = eeprom;
        burner.startAndWait();
        board.stop();
    }
    std::string result() const { return burner.resultText.getBuffer(); }

    Burner burner;
};

}  // namespace

TEST_F(SKelvoControlBurnWndTest, BurnsFlashAndEepromInBothHeaderFormats)
{
    struct Road {
        const char* version;
        int headerFormat;
        const char* block;
        const char* baud;
        bool reset;
    } roads[] = {
        {"V1.09", 1, "128", "0", false},
        {"V1.10", 2, "256", "115200", true},
        {"1.10", 2, "100", "0", false},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.version);
        const std::string flash = randomBytes(5000, 1), eeprom = randomBytes(300, 2);
        SMem flashMem = memOf(flash), eepromMem = memOf(eeprom);
        rig::SimBoard board(bootloader({"--boot-version", road.version, "--boot-block", road.block, "--boot-baud", road.baud}));
        ASSERT_NO_FATAL_FAILURE(burn(board, &flashMem, &eepromMem));
        EXPECT_EQ(result(), "");
        EXPECT_EQ(burner.headerFormat, road.headerFormat);
        EXPECT_EQ(burner.maximum, 5300);
        EXPECT_EQ(burner.lastPosition, 5300);
        EXPECT_EQ(burner.finished, 1);
        EXPECT_EQ(burner.statuses.back(), "OK, erfolgreich gebrannt.");
        EXPECT_TRUE(std::string(board.flash().begin(), board.flash().begin() + 5000) == flash);
        EXPECT_TRUE(std::string(board.eeprom().begin(), board.eeprom().begin() + 300) == eeprom);
        EXPECT_EQ(board.log().find("reset") != std::string::npos, road.reset) << board.log();
    }
}

// The bootloader's new baud rate makes the transfer thread wait for the line; it never runs the
// user-interface thread's timers (which it would, pumping their main context).
TEST_F(SKelvoControlBurnWndTest, TheTransferThreadNeverRunsTheUserInterfacesTimers)
{
    static std::mutex mutex;
    static std::vector<std::thread::id> ranOn;
    const UINT_PTR timer = SetTimer(nullptr, 0, 1, [](HWND, UINT, uintptr_t, DWORD) {
        std::lock_guard<std::mutex> lock(mutex);
        ranOn.push_back(std::this_thread::get_id());
    });
    rig::SimBoard board(bootloader({"--boot-version", "V1.10", "--boot-baud", "115200"}));
    ASSERT_TRUE(board.start()) << board.error();
    SMem flash = memOf(randomBytes(600, 9));
    burner.setPort(board.port().c_str());
    burner.flashImage = &flash;
    // This thread dispatches nothing until the transfer has ended.
    ASSERT_EQ(burner.start(), 1);
    ASSERT_TRUE(burner.waitFinished());
    KillTimer(nullptr, timer);
    platform::pumpMessagesUntil([this] { return !burner.isRunning(); }, 10000);
    board.stop();
    EXPECT_EQ(result(), "");
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::thread::id& id : ranOn)
        EXPECT_EQ(id, std::this_thread::get_id());
}

// Only the flash pass runs without an EEPROM image; an empty flash image sends its header alone.
TEST_F(SKelvoControlBurnWndTest, EmptyImages)
{
    rig::SimBoard board(bootloader({}));
    ASSERT_NO_FATAL_FAILURE(burn(board, nullptr, nullptr));
    EXPECT_EQ(result(), "");
    EXPECT_NE(board.log().find("sum flash 0"), std::string::npos);
    EXPECT_EQ(board.log().find("block"), std::string::npos);
    EXPECT_EQ(board.log().find("eeprom"), std::string::npos);
}

// What the board or the headers cannot take is refused before a byte is written.
TEST_F(SKelvoControlBurnWndTest, RefusesBeforeWriting)
{
    struct Case {
        std::vector<std::string> options;
        size_t flashSize;
        const char* error;
    } cases[] = {
        {{"--boot-block", "0"}, 100, "Blockgröße 0"},
        {{"--boot-capacity", "1000"}, 1001, "Das Programm (1001) ist größer"},
        {{"--boot-version", "V1.09", "--boot-capacity", "100000"}, 70000, "höchstens 65.535 Byte"},
        {{"--boot-version", "V1.09", "--boot-block", "300"}, 100, "höchstens 65.535 Byte"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.error);
        SMem flash = memOf(std::string(c.flashSize, '\x55'));
        rig::SimBoard board(bootloader(c.options));
        ASSERT_NO_FATAL_FAILURE(burn(board, &flash, nullptr));
        EXPECT_NE(result().find(c.error), std::string::npos) << result();
        EXPECT_NE(board.log().find("identified"), std::string::npos);
        EXPECT_EQ(board.log().find("block"), std::string::npos);
        EXPECT_EQ(board.flash()[0], 0xFF);
    }
}

// Breaking off during the blocks ends the transfer, says so and resets the board.
TEST_F(SKelvoControlBurnWndTest, AbortEndsTheTransferAndResetsTheBoard)
{
    SMem flash = memOf(randomBytes(20000, 3));
    rig::SimBoard board(bootloader({}));
    burner.abortAt = 1024;
    ASSERT_NO_FATAL_FAILURE(burn(board, &flash, nullptr));
    EXPECT_EQ(result(), "Abgebrochen.");
    EXPECT_EQ(burner.statuses.back(), "Abgebrochen.");
    EXPECT_NE(board.log().find("block"), std::string::npos);
    EXPECT_EQ(board.log().find("sum"), std::string::npos);
    EXPECT_NE(board.log().find("reset"), std::string::npos);
}

TEST_F(SKelvoControlBurnWndTest, SilentPortAndMissingPort)
{
    PtyPeer silent;
    burner.setPort(silent.slavePath.c_str());
    burner.startAndWait();
    EXPECT_EQ(result(), "FEHLER: BootLoader hat nicht geantwortet");

    burner.setPort("/dev/ttyNONE9");
    EXPECT_EQ(std::string(burner.portSettings.getBuffer()), "/dev/ttyNONE9,19200,N,8,1");
    burner.startAndWait();
    EXPECT_EQ(result(), "Fehler beim Öffnen des COM-Ports: /dev/ttyNONE9");
}
