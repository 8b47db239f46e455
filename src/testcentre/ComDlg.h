// The dialog in which the test centre's serial connection and the board's power control are set.
#pragma once

#include "gui/SCheckBox.h"
#include "gui/SComboBox.h"
#include "gui/SDialog.h"
#include "gui/SStatic.h"

// The caller sets comm, prog and the two power flags, creates the dialog with itself as the
// parent and runs it modally; only after OK (result 1) do the four fields hold new values.
//
// comm: "port,baud,parity letter,data bits,stop bits", such as "ttyUSB0,9600,N,8,1"; the port
// keeps its case. prog: "kelvoUsbPro", a serial port (the USB programmer Duo or the board Duo
// on it), "LPT1" to "LPT3" (the board Classic), or "unknown" (no power control).
class ComDlg : public SDialog {
public:
    ComDlg() = default;
    const char* className() const override { return "ComDlg"; }
    ~ComDlg() override = default;
    void onInitWindow() override;
    void onPreCreateWindow() override;
    // Refuses, with the reason in a box and the dialog left open, a port that is not there or no
    // serial line, a rate that is no number or none the line can do, a list without selection,
    // and data and stop bits the line cannot send.
    int onOk() override;

    int powerControl = 1;
    SString comm;
    int powerOnLeave = 1;
    SString prog;
    SComboBox portField;
    SComboBox baudField;
    SComboBox dataBitsList;
    SComboBox parityList;
    SComboBox stopBitsList;
    SStatic heading;
    SCheckBox powerControlBox;
    SCheckBox powerOnLeaveBox;
    SComboBox hardwareList;

private:
    void createList(SComboBox& list, const char* label, int y, int editable);
    void fillFromComm();
    void selectHardware();
    // The reason OK is refused, or an empty text.
    SString refusal();
    SString hardwareValue();
};
