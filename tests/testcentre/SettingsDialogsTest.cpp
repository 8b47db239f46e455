// The serial and the recording settings dialogs under Xvfb with real keys and clicks: filled from what the caller
// or the configuration holds, read back on OK, bad input in every field refused or read as documented, Cancel.
#include "PageFixture.h"

#include <unistd.h>

#include <filesystem>

#include "device/SComPort.h"
#include "gui/SRadioButton.h"
#include "support/PtyPeer.h"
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
    // The serial dialog takes only ports that are there: the short names lie in a folder of links
    // to a pseudo-terminal, and so does a path in capitals.
    void SetUp() override
    {
        PageFixture::SetUp();
        for (const char* name : {"ttyUSB0", "ttyUSB2", "ttyACM0", "ttyS0", "Platine"})
            ASSERT_EQ(symlink(line.slavePath.c_str(), (devices / name).c_str()), 0) << name;
        ASSERT_EQ(symlink(otherLine.slavePath.c_str(), (devices / "ttyS1").c_str()), 0);
        SComPort::setDeviceFolder(devices.path.c_str());
        ASSERT_TRUE(frame.create(nullptr));
        xinput::focusFollowsPointer();
    }
    void TearDown() override { SComPort::setDeviceFolder(""); }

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

    PtyPeer line, otherLine;
    TempFolder devices;
};

}  // namespace

TEST_F(SettingsDialogsTest, SerialDialogShowsAndGivesBackTheCommTextAndHardware)
{
    const std::string path = devices / "ttyUSB2";
    const struct {
        std::string comm;
        std::string prog;
        int powerControl;
        std::string shown;  // port|baud|parity|data|stop|hardware
        std::string commAfter;
        std::string progAfter;
    } cases[] = {
        {path + ",19200,E,7,2", path, 1, path + "|19200|Even|7|2|KelvoUSB Duo", path + ",19200,E,7,2", path},
        {"ttyACM0,9600,n,8,1", "kelvoUsbPro", 1, "ttyACM0|9600|None|8|1|KelvoUSB Pro", "ttyACM0,9600,N,8,1",
         "kelvoUsbPro"},
        {"ttyS0,115200", "lpt2", 1, "ttyS0|115200|None|8|1|Telbo Board Classic an LPT2", "ttyS0,115200,N,8,1", "LPT2"},
        {"ttyS1,250000,O,5,1.5", "LPT4", 1, "ttyS1|250000|Odd|5|1.5|", "ttyS1,250000,O,5,1.5", ""},
        {"ttyS1,500000,M,6,2", "unknown", 1, "ttyS1|500000|Mark|6|2|Board ohne Power-Control", "ttyS1,500000,M,6,2",
         "unknown"},
        {"ttyUSB0,9600,S,8,1", "ttyUSB0", 0, "ttyUSB0|9600|Space|8|1|KelvoUSB Duo", "ttyUSB0,9600,S,8,1", "unknown"},
    };
    for (const auto& c : cases) {
        ComDlg dialog;
        dialog.comm = c.comm.c_str();
        dialog.prog = c.prog.c_str();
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
    // stays open, with the caller's values untouched. The port comes first: one that is not
    // there, or is no serial line, is refused with the serial port's own words.
    const std::string pts = line.slavePath, capitals = devices / "Platine";
    const struct {
        std::string port;
        const char* rate;
        int parity, dataBits, stopBits;  // list indexes, -1 none
        std::string refusal;             // empty: accepted
        std::string comm;
    } cases[] = {
        {"ttyUSB7", "9600", 0, 4, 0, "Der Port ttyUSB7 konnte nicht geöffnet werden.", ""},
        {"/dev/null", "abc", 0, 4, 0, "Der Port /dev/null konnte nicht geöffnet werden.", ""},
        {devices.path, "9600", 0, 4, 0, "Der Port " + devices.path + " konnte nicht geöffnet werden.", ""},
        {"com1", "9600", 0, 4, 0, "Der Port com1 konnte nicht geöffnet werden.", ""},
        {"", "9600", 0, 4, 0, "Es wurde kein serieller Port angegeben.", ""},
        {pts, "abc", 0, 4, 0, "Die Baudrate 'abc' ist keine Zahl.", ""},
        {pts, "", 0, 4, 0, "Die Baudrate '' ist keine Zahl.", ""},
        {pts, "0", 0, 4, 0, "Die Baudrate 0 wird nicht unterstützt.", ""},
        {pts, "9600", 0, 0, 0, "Die Leitung kann keine 4 Datenbits übertragen.", ""},
        {pts, "9600", 0, 5, 0, "Die Leitung kann keine 9 Datenbits übertragen.", ""},
        {pts, "9600", 0, 4, 1, "1,5 Stoppbits gibt es nur mit 5 Datenbits.", ""},
        {pts, "9600", -1, 4, 0, "Bitte wählen Sie die Parität aus.", ""},
        {pts, "9600", 0, -1, 0, "Bitte wählen Sie die Anzahl der Datenbits aus.", ""},
        {pts, "9600", 0, 4, -1, "Bitte wählen Sie die Anzahl der Stopbits aus.", ""},
        {capitals, "0x1C200", 2, 1, 1, "", capitals + ",115200,E,5,1.5"},
        {"ttyUSB0", "0b100101100000", 1, 3, 2, "", "ttyUSB0,2400,O,7,2"},
        {"ttyS1", "9600", 0, 4, 0, "", "ttyS1,9600,N,8,1"},  // held by another program: still there
    };
    SComPort other;  // another program's
    ASSERT_EQ(other.open("ttyS1", nullptr), 1) << other.errorText.getBuffer();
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
                                      if (!c.refusal.empty()) {
                                          EXPECT_TRUE(IsWindowVisible(d.handle)) << "still open";
                                          viewinput::click(d.cancelButton);
                                      }
                                  })});
        if (!c.refusal.empty()) {
            EXPECT_EQ(result, 2) << c.port << " " << c.rate;
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.port << " " << c.rate;
            EXPECT_EQ(boxes.boxes[0].caption, "Fehler");
            EXPECT_EQ(boxes.boxes[0].text, c.refusal);
            EXPECT_EQ(std::string(dialog.comm.getBuffer()), "ttyS0,9600,N,8,1") << "Cancel keeps the values";
        } else {
            EXPECT_EQ(result, 1) << c.port;
            EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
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
