// Burning through the bootloader board: flash and EEPROM through the maker's bootloader with counts, duration and records, the firmware update of the USB programmers with its question and name check, and files that do not read.
#include "TELBO_BRENNIX_PKG/Worker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UsbRig.h"
#include "WorkflowRig.h"
#include "platform/MessageBox.h"

// Xlib after gtest and the platform's headers: its macros clash with their names.
#include "AnswerBox.h"

namespace {

class WorkerControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        useWorkflowResources(readBytes(deliveredProcessorIni()));
        worker.init(0);
        worker.config.set("board", "kelvoControl");
        worker.config.set("mcu", "ATmega328P");
        setMessageBoxPresenter([this](const MessageBoxRequest& request) {
            asked.push_back(request);
            return answer;
        });
    }
    void TearDown() override { setMessageBoxPresenter(nullptr); }

    void burnFiles(const std::string& flash, const std::string& eeprom)
    {
        worker.config.set("chkFlash", flash.empty() ? "FALSE" : "TRUE");
        worker.config.set("dateiFlash", flash.c_str());
        worker.config.set("chkEEprom", eeprom.empty() ? "FALSE" : "TRUE");
        worker.config.set("dateiEEprom", eeprom.c_str());
    }

    UserConfig file;
    TempFolder folder;
    Worker worker;
    std::vector<MessageBoxRequest> asked;
    int answer = IDOK;
};

}  // namespace

TEST_F(WorkerControlTest, FlashAndEepromGoThroughTheBootloader)
{
    rig::SimBoard board(programmer("boot"));
    ASSERT_TRUE(board.start()) << board.error();
    const std::string image = randomBytes(1500, 7);
    writeBytes(folder / "code.bin", image);
    burnFiles(folder / "code.bin", rig::SimBoard::firmware("workflow_demo_atmega328p.elf"));
    worker.config.set("portBoot", board.port().c_str());
    worker.config.set("chkFuse", "TRUE");
    worker.config.set("chkFuseLow", "TRUE");
    worker.config.set("fuseLow", "e2");
    worker.config.set("chkFuseDontAsk", "TRUE");

    ASSERT_EQ(worker.brenne(), 1) << Drained(worker.outputManager).all() << board.log();
    Drained output(worker.outputManager);
    const std::string text = output.shown();
    const size_t fuses = text.find("Fehler: Das Setzen der Fuses wird nicht unterstützt.");
    const size_t flash = text.find("brenne Flash, 1.500 Bytes ... brenne EEPROM, 16 Bytes ... ");
    ASSERT_NE(fuses, std::string::npos) << output.all();
    ASSERT_NE(flash, std::string::npos) << output.all();
    EXPECT_LT(fuses, flash);
    EXPECT_TRUE(output.has("Dauer: ")) << output.all();
    EXPECT_EQ(output.records, (std::vector<std::string>{"flash|ok|1500|1500", "eeprom|ok|16|16"}));
    EXPECT_TRUE(asked.empty());
    board.stop();
    EXPECT_EQ(std::string(board.flash().begin(), board.flash().begin() + 1500), image);
    EXPECT_EQ(std::string(board.eeprom().begin(), board.eeprom().begin() + 7), "Pendrix");
    EXPECT_EQ(board.fuses()[0], 0x62) << "the bootloader sets no fuses";
}

TEST_F(WorkerControlTest, TheProgrammersGetTheirFirmwareThroughTheBootloader)
{
    const struct {
        const char* kind;
        const char* product;
        const char* fileName;
        const char* asked;
    } cases[] = {
        {"mini", "kelvoUsbMini", "kelvoUsbMini_2.06.bin", "Soll tatsächlich eine andere Firmware auf Ihrem kelvoUSB "
                                                          "Mini installiert werden?"},
        {"pro", "kelvoUsb3 Pro", "kelvoUSB3_1.08.bin", "Soll tatsächlich eine andere Firmware auf Ihrem kelvoUSB Pro "
                                                       "installiert werden?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string firmware = folder / (std::string(c.kind) + "-firmware.bin");
        rig::SimBoard board(programmer(c.kind, "avr910", {"--firmware-out", firmware}));
        ASSERT_TRUE(board.start()) << board.error();
        UsbBridges bridges;
        const std::string port = bridges.add(c.product, board);
        const std::string image = randomBytes(2000, 9);
        writeBytes(folder / c.fileName, image);
        burnFiles(folder / c.fileName, "");
        worker.config.set("portBoot", port.c_str());
        asked.clear();

        ASSERT_EQ(worker.brenne(), 1) << Drained(worker.outputManager).all() << board.log();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].caption, "Firmwareupdate");
        EXPECT_EQ(asked[0].text, c.asked);
        EXPECT_EQ(asked[0].type, UINT(MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION));
        EXPECT_EQ(Drained(worker.outputManager).records,
                  (std::vector<std::string>{"flash|ok|2000|2000", "eeprom|ok|0|0"}));
        board.stop();
        EXPECT_EQ(readBytes(firmware).substr(0, 2000), image);
    }
}

TEST_F(WorkerControlTest, AWrongNameOrACancelLeavesTheProgrammerAlone)
{
    rig::SimBoard board(programmer("pro"));
    ASSERT_TRUE(board.start()) << board.error();
    UsbBridges bridges;
    worker.config.set("portBoot", bridges.add("kelvoUsb3 Pro", board).c_str());
    writeBytes(folder / "KELVOUSB3_1.08.bin", "firmware");
    writeBytes(folder / "kelvoUSB3_1.09.bin", "firmware");

    burnFiles(folder / "KELVOUSB3_1.08.bin", "");
    EXPECT_EQ(worker.brenne(), 0);
    EXPECT_TRUE(Drained(worker.outputManager)
                    .says("FEHLER: Die angegebene Datei 'KELVOUSB3_1.08.bin' ist keine gültige Firmwaredatei<br>für "
                          "den kelvoUSB Pro."));

    // The real question: Return takes its default button, which is Cancel.
    setMessageBoxPresenter(nullptr);
    burnFiles(folder / "kelvoUSB3_1.09.bin", "");
    AnswerBox user("Firmwareupdate", XK_Return, "firmware-update-question");
    user.startTimer(50, 0, 0, 0);
    EXPECT_EQ(worker.brenne(), 0);
    user.stopAllTimers();
    EXPECT_TRUE(user.answered);
    Drained cancelled(worker.outputManager);
    EXPECT_FALSE(cancelled.has("brenne Flash")) << cancelled.all();
    EXPECT_TRUE(cancelled.records.empty());
    board.stop();
    EXPECT_EQ(board.log().find("bootloader"), std::string::npos) << board.log();
}

TEST_F(WorkerControlTest, AFileThatDoesNotReadOrAMissingBoardFailsTheBurn)
{
    rig::SimBoard board(programmer("boot"));
    ASSERT_TRUE(board.start()) << board.error();
    worker.config.set("portBoot", board.port().c_str());
    writeBytes(folder / "data.eep", "EEPROM-Daten");

    // The EEPROM reads, the flash named beside it does not: nothing is sent.
    EXPECT_EQ(worker.brenneKelvoControl((folder / "kein.hex").c_str(), (folder / "data.eep").c_str(), ""), 0);
    Drained output(worker.outputManager);
    EXPECT_TRUE(output.says("Fehler beim lesen der Datei.")) << output.all();
    EXPECT_TRUE(output.records.empty());

    // No flash asked for: the EEPROM goes alone.
    EXPECT_EQ(worker.brenneKelvoControl("", (folder / "data.eep").c_str(), ""), 1) << Drained(worker.outputManager).all();
    EXPECT_EQ(Drained(worker.outputManager).records, (std::vector<std::string>{"flash|ok|0|0", "eeprom|ok|12|12"}));
    board.stop();
    EXPECT_EQ(board.log().find("identified"), board.log().rfind("identified")) << "one transfer only";
    EXPECT_EQ(std::string(board.eeprom().begin(), board.eeprom().begin() + 12), "EEPROM-Daten");

    // No port stored and no bridge plugged in.
    UsbBridges none;
    worker.config.set("portBoot", "");
    EXPECT_EQ(worker.brenneKelvoControl((folder / "data.eep").c_str(), "", ""), 0);
    EXPECT_TRUE(Drained(worker.outputManager).says("Fehler: kelvoControl ist nicht am USB angesteckt."));
}
