// The dialog in which the file, format and line length of the test centre's recording are chosen.
#pragma once

#include "gui/SButton.h"
#include "gui/SDialog.h"
#include "gui/SEdit.h"
#include "gui/SRadioGroup.h"

class InputBufferLogged;

// Shows the recording settings of [setup] in the user configuration; OK stores what the fields
// hold, unchecked, and hands it to the receive buffer, which it switches to recording.
class LogConfigDlg : public SDialog {
public:
    LogConfigDlg() = default;
    const char* className() const override { return "LogConfigDlg"; }
    ~LogConfigDlg() override = default;
    void onInitWindow() override;
    void onPreCreateWindow() override;
    int onOk() override;

    // A save dialog; a confirmed file replaces the text of the file-name edit.
    void onChooseFile();
    void onTypeChanged() {}

    InputBufferLogged* receiveBuffer = nullptr;  // not owned; the test window's
    SEdit fileNameEdit;
    SRadioGroup typeGroup;
    SButton chooseButton;
    SEdit blockSizeEdit;
};
