// The recording settings dialog: its controls, the stored [setup] keys, the file chooser and OK.
#include "testcentre/LogConfigDlg.h"

#include "DATA_DISPLAY/InputBufferLogged.h"
#include "gui/SApplicationBasic.h"
#include "gui/SFileDialog.h"

void LogConfigDlg::onPreCreateWindow()
{
    SDialog::onPreCreateWindow();
    style = WS_DLGFRAME;
    designedRect.height = 220;
    title = "Einstellen der Datenaufzeichnung";
    device.setBackgroundColor(static_cast<int>(RGB(180, 190, 255)));
}

void LogConfigDlg::onInitWindow()
{
    fileNameEdit.style |= ES_AUTOHSCROLL;
    fileNameEdit.createCtrl(this, "", 20, 20, 100, 20, 1);
    fileNameEdit.addLabel("Dateiname", 0, -20, -1, 20);
    chooseButton.createCtrl(this, "auswählen", -100, -40, CTRL_KEEP_SIZE, CTRL_KEEP_SIZE, 1);
    messageMap.add(new SMessageMapEntry{WM_COMMAND, chooseButton.getId(), 0, this,
                                        static_cast<void (SWindow::*)()>(&LogConfigDlg::onChooseFile)});
    // Wide enough for the buttons' texts, which the group's 80-pixel buttons would cut.
    typeGroup.buttonWidth = 120;
    typeGroup.createCtrl(this, "Typ", 20, 70, 130, 100, 1);
    typeGroup.addButton("Binär (direkt)", 1, "BIN");
    typeGroup.addButton("Dezimal", 2, "DEC");
    typeGroup.addButton("Hexadezimal", 3, "HEX");
    messageMap.add(new SMessageMapEntry{WM_NOTIFY, typeGroup.getId(), 0, this,
                                        static_cast<void (SWindow::*)()>(&LogConfigDlg::onTypeChanged)});
    blockSizeEdit.createCtrl(this, "", 150, 100, 40, 20, 1);
    blockSizeEdit.addLabel("Blockgröße", 0, -20, 80, 20);
    createOkButton("OK", -100, -70, 80, 20);
    createCancelButton("Abbrechen", -100, -100, 80, 20);

    applicationBasic.openUserConfigFile();
    SFileIni& configuration = applicationBasic.userConfig;
    fileNameEdit.setWindowText(configuration.getValue("setup", "logfile-name", ""));
    blockSizeEdit.setWindowText(configuration.getValue("setup", "logfile-blocksize", "0"));
    typeGroup.setValueText(configuration.getValue("setup", "logfile-typ", "BIN"));
}

void LogConfigDlg::onChooseFile()
{
    SFileDialog chooser;
    chooser.filter = "Textdateien|*.txt|Log-Dateien|*.log|Alle Dateien|*.*";
    chooser.defaultExtension = "txt";
    const SString current = fileNameEdit.getWindowText();
    if (!current.isEmpty())
        chooser.initialName = current;
    if (chooser.save(this, "Datei zur Aufzeichnung auswählen"))
        fileNameEdit.setWindowText(chooser.path);
}

int LogConfigDlg::onOk()
{
    const SString fileName = fileNameEdit.getWindowText();
    const SString type = typeGroup.getValueText();
    const SString blockSize = blockSizeEdit.getWindowText();
    applicationBasic.openUserConfigFile();
    SFileIni& configuration = applicationBasic.userConfig;
    configuration.setValue("setup", "logfile-name", fileName);
    configuration.setValue("setup", "logfile-typ", type);
    configuration.setValue("setup", "logfile-blocksize", blockSize);
    configuration.save();
    if (receiveBuffer)
        receiveBuffer->setLogging(1, fileName, type, blockSize.toInt());
    return 1;
}
