// The serial and the recording settings dialogs under Xvfb with real keys and clicks: filled from what the caller
// or the configuration holds, read back on OK, bad input in every field refused or read as documented, Cancel.
#include "PageFixture.h"

#include <filesystem>

#include "gui/SRadioButton.h"
#include "testcentre/ComDlg.h"
#include "testcentre/LogConfigDlg.h"

namespace {

const char* const comTitle = "Einstellung der Kommunikationsverbindung";
const char* const logTitle = "Einstellen der Datenaufzeichnung";

std::string textOf(SWindow& control)
{
    return control.getWindowText().getBuffer();
}

std::string selected(SComboBox& list)
{
    return list.getItemText(list.getCurSel()).getBuffer();
}

using viewinput::inShown;

class SettingsDialogsTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        ASSERT_TRUE(frame.create(nullptr));
        xinput::focusFollowsPointer();
    }

    // Runs the serial dialog over the frame with the steps; its result.
    int runCom(ComDlg& dialog, const std::vector<std::function<bool()>>& steps)
    {
        int result = -1;
        EXPECT_TRUE(viewinput::runDialog(
            [&] {
                dialog.create(&frame);
                result = dialog.showModal(0);
            },
            comTitle, steps));
        return result;
    }

    int runLog(LogConfigDlg& dialog, const std::vector<std::function<bool()>>& steps)
    {
        int result = -1;
        EXPECT_TRUE(viewinput::runDialog(
            [&] {
                dialog.receiveBuffer = &buffer;
                dialog.create(&frame);
                result = dialog.showModal(0);
            },
            logTitle, steps));
        return result;
    }

    static void typeInto(SComboBox& field, const std::string& text) { viewinput::replaceText(field, text); }
};

}  // namespace

TEST_F(SettingsDialogsTest, SerialDialogShowsAndGivesBackTheCommTextAndHardware)
{
    const struct {
        const char* comm;
        const char* prog;
        int powerControl;
        const char* shown;  // port|baud|parity|data|stop|hardware
        const char* commAfter;
        const char* progAfter;
    } cases[] = {
        {"/dev/ttyUSB2,19200,E,7,2", "/dev/ttyUSB2", 1, "/dev/ttyUSB2|19200|Even|7|2|KelvoUSB Duo",
         "/dev/ttyUSB2,19200,E,7,2", "/dev/ttyUSB2"},
        {"ttyACM0,9600,n,8,1", "kelvoUsbPro", 1, "ttyACM0|9600|None|8|1|KelvoUSB Pro", "ttyACM0,9600,N,8,1",
         "kelvoUsbPro"},
        {"ttyS0,115200", "lpt2", 1, "ttyS0|115200|None|8|1|Telbo Board Classic an LPT2", "ttyS0,115200,N,8,1", "LPT2"},
        {"ttyS1,250000,O,5,1.5", "LPT4", 1, "ttyS1|250000|Odd|5|1.5|", "ttyS1,250000,O,5,1.5", ""},
        {"ttyS1,500000,M,6,2", "unknown", 1, "ttyS1|500000|Mark|6|2|Board ohne Power-Control",
         "ttyS1,500000,M,6,2", "unknown"},
        {"ttyUSB0,9600,S,8,1", "ttyUSB0", 0, "ttyUSB0|9600|Space|8|1|KelvoUSB Duo", "ttyUSB0,9600,S,8,1", "unknown"},
    };
    for (const auto& c : cases) {
        ComDlg dialog;
        dialog.comm = c.comm;
        dialog.prog = c.prog;
        dialog.powerControl = c.powerControl;
        dialog.powerOnLeave = 0;
        ASSERT_EQ(runCom(dialog, {inShown<ComDlg>([&c](ComDlg& d) {
                          const std::string shown = textOf(d.portField) + "|" + textOf(d.baudField) + "|" +
                                                    selected(d.parityList) + "|" + selected(d.dataBitsList) + "|" +
                                                    selected(d.stopBitsList) + "|" + selected(d.hardwareList);
                          EXPECT_EQ(shown, c.shown) << c.comm;
                          EXPECT_EQ(d.powerControlBox.getCheck(), c.powerControl);
                          EXPECT_EQ(d.hardwareList.isEnabled(), c.powerControl) << "follows the power control";
                          EXPECT_EQ(d.powerOnLeaveBox.isEnabled(), c.powerControl);
                          xinput::screenshot(d.handle, "dialog-com");
                          viewinput::click(d.okButton);
                      })}),
                  1)
            << c.comm;
        EXPECT_EQ(std::string(dialog.comm.getBuffer()), c.commAfter);
        EXPECT_EQ(std::string(dialog.prog.getBuffer()), c.progAfter);
        EXPECT_EQ(dialog.powerControl, c.powerControl);
        EXPECT_EQ(dialog.powerOnLeave, 0) << "the disabled box keeps its state";
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SettingsDialogsTest, SerialDialogEditsAndRefusesWhatTheLineCannotDo)
{
    // Each case types port and rate and picks the lists; a refusal shows its box and the dialog
    // stays open, with the caller's values untouched.
    const struct {
        const char* port;
        const char* rate;
        int parity, dataBits, stopBits;  // list indexes, -1 none
        const char* refusal;
        const char* comm;
    } cases[] = {
        {"/dev/pts/9", "abc", 0, 4, 0, "Die Baudrate 'abc' ist keine Zahl.", nullptr},
        {"/dev/pts/9", "", 0, 4, 0, "Die Baudrate '' ist keine Zahl.", nullptr},
        {"/dev/pts/9", "0", 0, 4, 0, "Die Baudrate 0 wird nicht unterstützt.", nullptr},
        {"/dev/pts/9", "9600", 0, 0, 0, "Die Leitung kann keine 4 Datenbits übertragen.", nullptr},
        {"/dev/pts/9", "9600", 0, 5, 0, "Die Leitung kann keine 9 Datenbits übertragen.", nullptr},
        {"/dev/pts/9", "9600", 0, 4, 1, "1,5 Stoppbits gibt es nur mit 5 Datenbits.", nullptr},
        {"/dev/pts/9", "9600", -1, 4, 0, "Bitte wählen Sie die Parität aus.", nullptr},
        {"/dev/pts/9", "9600", 0, -1, 0, "Bitte wählen Sie die Anzahl der Datenbits aus.", nullptr},
        {"/dev/pts/9", "9600", 0, 4, -1, "Bitte wählen Sie die Anzahl der Stopbits aus.", nullptr},
        {"TTYUSB3", "0x1C200", 2, 1, 1, nullptr, "TTYUSB3,115200,E,5,1.5"},
        {"ttyUSB0", "0b100101100000", 1, 3, 2, nullptr, "ttyUSB0,2400,O,7,2"},
    };
    for (const auto& c : cases) {
        ComDlg dialog;
        dialog.comm = "ttyS0,9600,N,8,1";
        dialog.prog = "ttyS0";
        boxes.boxes.clear();
        const int result = runCom(dialog, {inShown<ComDlg>([&c](ComDlg& d) {
                                      typeInto(d.portField, c.port);
                                      typeInto(d.baudField, c.rate);
                                      d.parityList.setCurSel(c.parity);
                                      d.dataBitsList.setCurSel(c.dataBits);
                                      d.stopBitsList.setCurSel(c.stopBits);
                                      viewinput::click(d.okButton);
                                      if (c.refusal) {
                                          EXPECT_TRUE(IsWindowVisible(d.handle)) << "still open";
                                          viewinput::click(d.cancelButton);
                                      }
                                  })});
        if (c.refusal) {
            EXPECT_EQ(result, 2) << c.rate;
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.rate;
            EXPECT_EQ(boxes.boxes[0].caption, "Fehler");
            EXPECT_EQ(boxes.boxes[0].text, c.refusal);
            EXPECT_EQ(std::string(dialog.comm.getBuffer()), "ttyS0,9600,N,8,1") << "Cancel keeps the values";
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(boxes.boxes.empty());
            EXPECT_EQ(std::string(dialog.comm.getBuffer()), c.comm);
        }
    }
}

TEST_F(SettingsDialogsTest, RecordingDialogStoresWhatItShowsAndSwitchesTheRecordingOn)
{
    config().setValue("setup", "logfile-name", "/tmp/alt.txt");
    config().setValue("setup", "logfile-typ", "HEX");
    config().setValue("setup", "logfile-blocksize", "16");
    buffer.setLogging(0, "/tmp/puffer.txt", "DEC", 8);

    const struct {
        const char* name;
        int type;  // the button's value, 0 none
        const char* block;
        const char* storedName;
        const char* storedType;
        const char* bufferName;
        const char* bufferType;
        int bufferBlock;
    } cases[] = {
        {nullptr, -1, nullptr, "/tmp/alt.txt", "HEX", "/tmp/alt.txt", "HEX", 16},  // OK without changes
        {"/tmp/neu.log", 2, "abc", "/tmp/neu.log", "DEC", "/tmp/neu.log", "DEC", 0},  // no number: no breaks
        {"/tmp/neu.log", 1, "-11", "/tmp/neu.log", "BIN", "/tmp/neu.log", "BIN", 0},  // -11 keeps the block size
        {"", 3, "0x20", "-", "HEX", "/tmp/neu.log", "HEX", 32},  // an empty name is removed, the buffer keeps its own
    };
    for (const auto& c : cases) {
        LogConfigDlg dialog;
        ASSERT_EQ(runLog(dialog, {inShown<LogConfigDlg>([&c](LogConfigDlg& d) {
                          if (c.name)
                              viewinput::replaceText(d.fileNameEdit, c.name);
                          if (c.type > 0)
                              viewinput::click(*d.typeGroup.findButton(c.type));
                          if (c.block)
                              viewinput::replaceText(d.blockSizeEdit, c.block);
                          xinput::screenshot(d.handle, "dialog-aufzeichnung");
                          viewinput::click(d.okButton);
                      })}),
                  1);
        EXPECT_EQ(stored("setup", "logfile-name"), c.storedName) << c.block;
        EXPECT_EQ(stored("setup", "logfile-typ"), c.storedType) << c.block;
        if (c.block) {
            EXPECT_EQ(stored("setup", "logfile-blocksize"), c.block);
        }
        EXPECT_EQ(buffer.isRecording(), 1) << "OK switches the recording on";
        EXPECT_EQ(std::string(buffer.getFileName().getBuffer()), c.bufferName);
        EXPECT_EQ(std::string(buffer.getType().getBuffer()), c.bufferType);
        EXPECT_EQ(buffer.getBlockSize(), c.bufferBlock);
    }

    // A type edited by hand shows no button; OK then removes the key and leaves the buffer's type.
    config().setValue("setup", "logfile-typ", "XYZ");
    LogConfigDlg dialog;
    ASSERT_EQ(runLog(dialog, {inShown<LogConfigDlg>([](LogConfigDlg& d) {
                  EXPECT_EQ(d.typeGroup.getValue(), 0);
                  EXPECT_EQ(textOf(d.blockSizeEdit), "0x20");
                  viewinput::click(d.okButton);
              })}),
              1);
    EXPECT_EQ(stored("setup", "logfile-typ"), "-");
    EXPECT_EQ(std::string(buffer.getType().getBuffer()), "HEX");
}

TEST_F(SettingsDialogsTest, RecordingDialogChoosesAFileAndCancelKeepsEverything)
{
    setenv("GSETTINGS_BACKEND", "memory", 1);
    TempFolder folder;
    const std::string chosen = folder.path + "/aufnahme.txt";
    config().setValue("setup", "logfile-name", chosen.c_str());
    config().setValue("setup", "logfile-typ", "BIN");
    buffer.setLogging(0, "/tmp/puffer.txt", "DEC", 8);

    // The save dialog starts at the file the field names: Return takes it.
    LogConfigDlg dialog;
    std::string afterChoice;
    ASSERT_EQ(runLog(dialog, {inShown<LogConfigDlg>([&](LogConfigDlg& d) {
                                  viewinput::replaceText(d.fileNameEdit, chosen + ".alt");
                                  viewinput::replaceText(d.fileNameEdit, chosen);
                                  viewinput::clickLater(d.chooseButton);
                              }),
                              [] { return xinput::shownWindowTitled("Datei zur Aufzeichnung auswählen", true); },
                              [] {
                                  xinput::press(XK_Return);
                                  return true;
                              },
                              [&] {
                                  LogConfigDlg* d = viewinput::shownWindow<LogConfigDlg>();
                                  if (xinput::shownWindowTitled("Datei zur Aufzeichnung auswählen", false))
                                      return false;
                                  afterChoice = textOf(d->fileNameEdit);
                                  viewinput::click(d->cancelButton);
                                  return true;
                              }}),
              2);
    EXPECT_EQ(afterChoice, chosen);
    EXPECT_EQ(stored("setup", "logfile-name"), chosen) << "Cancel stores nothing";
    EXPECT_EQ(buffer.isRecording(), 0) << "and applies nothing";
    EXPECT_EQ(std::string(buffer.getType().getBuffer()), "DEC");
}
