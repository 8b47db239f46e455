// The window of the serial test centre: board picture, supply and programmer mode, serial connection, sending, recording and the three views.
#pragma once

#include "DATA_DISPLAY/InputBufferLogged.h"
#include "KIV_TAB_WINDOW/STabWindow.h"
#include "gui/SButton.h"
#include "gui/SCheckBox.h"
#include "gui/SDialog.h"
#include "gui/SEdit.h"
#include "gui/SImageControl.h"
#include "gui/SStatic.h"
#include "testcentre/Board.h"
#include "testcentre/DigitPanel.h"
#include "testcentre/OsziPanel.h"
#include "testcentre/TextPanel.h"

// One board connection, the SAvrBoard part of the receive buffer: a start opens the programmer
// connection (which switches supply and mode) and then the data connection on the serial port;
// received bytes go into the receive buffer, which the views read and which writes the recording.
//
// prog chooses the programmer connection: "LPT1".."LPT3" the board Classic on that parallel
// port, a serial port (the maker's USB programmer or the board Duo on it), "kelvoUsbPro" the
// USB programmer Pro, anything else (or power control off) no programmer connection.
//
// Everything runs on the user-interface thread. The board connection and the recording pump
// messages while they wait, so clicks and keys can come in the middle of a start or a stop: the
// busy flag, shared by all test windows, turns such a second start or stop away.
class AvrRunWnd : public SDialog {
public:
    AvrRunWnd();
    const char* className() const override { return "AvrRunWnd"; }
    // Closing the receive buffer's port pumps messages: no timer may reach the window then.
    ~AvrRunWnd() override;
    int onKeyDown(int character, int scanCode, int virtualKey, int firstPress) override;
    void onInitWindow() override;
    int onClose() override;
    void onPreCreateWindow() override;
    void onHide() override;
    // Shows a recording failure that the reader thread left, once.
    void onTimer(int time) override;

    void setProg(const SString& newProg);
    void setComm(const SString& comm);
    // powerOnLeave is taken only with power control on.
    void setPower(int newPowerControl, int newPowerOnLeave);

    // Starts the test when stopped, stops it when running.
    void onBtnStartStop();
    void onChkSerial();
    void onChkRecord();
    void onBtnComConfig();
    void onBtnLogConfig();
    void sendText();
    void sendNumbers();
    // Return in the text or numbers edit sends it; 1 when it did.
    int sendFromFocus();
    void updateControls();

    // The bytes of a numbers text: tokens separated by blanks or ";", each decimal (with a sign),
    // "0x" or "0X" hexadecimal, "0b" binary or "#rrggbb"; the lowest byte of each. 0 with the
    // German reason when a token is no number.
    static int readNumbers(const SString& text, SMem& bytes, SString& reason);

    Board board;
    InputBufferLogged receiveBuffer;
    SString version = "V 2.0";
    SStatic commLabel;  // its text is the comm text of the data connection
    SButton startStopButton;
    int running = 0;
    SEdit numbersEdit;
    SButton sendNumbersButton;
    SStatic numbersLabel;
    SStatic textLabel;
    SButton sendTextButton;
    SEdit textEdit;
    SCheckBox serialBox;
    SStatic versionLabel;
    SStatic sendingHeader;
    SStatic titleShadow;
    SStatic titleText;
    SImageControl powerPicture;
    SButton comConfigButton;
    STabWindow tabs;
    TextPanel textPanel;
    DigitPanel digitPanel;
    OsziPanel osziPanel;
    SStatic receivingHeader;
    SStatic recordingHeader;
    SCheckBox recordBox;
    SButton logConfigButton;
    SString prog;
    int powerOnLeave = 1;
    int powerControl = 1;

    // Set while a start or stop runs, for every test window.
    static int busy;

protected:
    // Runs after every start and stop, once the busy flag is clear again.
    virtual void afterStartStop() {}

private:
    void start();
    void stop();
    // Sends the command letter over a command channel of its own on the comm text's port at
    // 500000 Bd, for the USB programmer Pro; nothing when the port does not open.
    void proCommand(const char* letter);
    SString commPort();
    void addHandler(SWindow& control, void (AvrRunWnd::*member)());
    void createLabel(SStatic& label, const SString& text, int x, int y, int width, int height, int anchorFlags,
                     int fontSize, int colour);
};
