// The test window: its controls and settings, start and stop of a test, sending text and numbers, keys and enabling.
#include "testcentre/AvrRunWnd.h"

#include <cctype>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/Utf8.h"
#include "device/KelvoUSB.h"
#include "device/SComPortSettings.h"
#include "gui/SApplicationBasic.h"
#include "testcentre/ComDlg.h"
#include "testcentre/LogConfigDlg.h"

int AvrRunWnd::busy = 0;

namespace {

constexpr int recordingCheck = 1;  // the window timer that looks for a recording failure

bool allDigits(const SString& text, int from, int (*digit)(int))
{
    if (from >= text.getLength())
        return false;
    for (int i = from; i < text.getLength(); ++i)
        if (!digit(static_cast<unsigned char>(text.getAt(i))))
            return false;
    return true;
}

int isBinaryDigit(int c)
{
    return c == '0' || c == '1';
}

bool keyDown(int virtualKey)
{
    return GetKeyState(virtualKey) < 0;
}

}  // namespace

AvrRunWnd::AvrRunWnd()
{
    designedRect.set(-1, -1, 820, 620, 0);
}

AvrRunWnd::~AvrRunWnd()
{
    if (handle)
        KillTimer(handle, recordingCheck);
    timerEnabled = 0;
}

void AvrRunWnd::setProg(const SString& newProg)
{
    debug.print("AvrRunWnd::setProg(..)  '" + newProg + "'");
    prog = newProg;
}

void AvrRunWnd::setComm(const SString& comm)
{
    debug.print("AvrRunWnd::setComm(..)  '" + comm + "'");
    if (commLabel.isCreated())
        commLabel.setWindowText(comm);
    else
        commLabel.title = comm;
}

void AvrRunWnd::setPower(int newPowerControl, int newPowerOnLeave)
{
    debug.printf("AvrRunWnd::setPower(..)  powerControl=%d, powerOnLeave=%d", newPowerControl, newPowerOnLeave);
    powerControl = newPowerControl;
    if (newPowerControl)
        powerOnLeave = newPowerOnLeave;
}

void AvrRunWnd::onPreCreateWindow()
{
    showBadge = debug.off.load() ? 0 : 1;
    SDialog::onPreCreateWindow();
}

void AvrRunWnd::addHandler(SWindow& control, void (AvrRunWnd::*member)())
{
    messageMap.add(new SMessageMapEntry{WM_COMMAND, static_cast<SControl&>(control).getId(), 0, this,
                                        static_cast<void (SWindow::*)()>(member)});
}

void AvrRunWnd::createLabel(SStatic& label, const SString& text, int x, int y, int width, int height, int anchorFlags,
                            int fontSize, int colour)
{
    if (fontSize) {
        label.device.setFont("Arial", fontSize, -2, -2, FW_BOLD);
        label.device.setTextColor(colour, -1);
    }
    label.createCtrl(this, text, x, y, width, height, anchorFlags);
}

void AvrRunWnd::onInitWindow()
{
    debug.print("AvrRunWnd::onInitWindow(..)");
    applicationBasic.openUserConfigFile();
    SFileIni& setup = applicationBasic.userConfig;

    createLabel(titleText, "Telbo Testzentrum", 61, 6, 315, 35, 1, 30, 0x000000);
    createLabel(titleShadow, "Telbo Testzentrum", 60, 5, 315, 35, 1, 30, 0xFFFFFF);
    createLabel(versionLabel, version, 380, 20, 50, 15, 1, 15, 0xFFFFFF);
    board.createCtrl(this, "", 10, 40, 300, -40, ANCHOR_TOP | ANCHOR_LEFT | ANCHOR_BOTTOM);
    board.loadImage("platine.bmp");
    powerPicture.createCtrl(this, "", -40, 5, 30, 30, 1);
    powerPicture.loadImage("schalter_006.bmp");
    powerPicture.setTransparentColor(-2);
    startStopButton.createCtrl(this, "³³btnStartStop³³Start", -120, 5, -50, 30, ANCHOR_RIGHT);
    startStopButton.addToolTip("³³ttBtnStartStop³³Startet bzw. stoppt die Kommunikation mit dem Telbo-Board (F6)", "",
                               0, 200, 1);
    addHandler(startStopButton, &AvrRunWnd::onBtnStartStop);
    serialBox.createCtrl(this, "³³serialYN³³serielle Verbindung:", 330, 40, -115, 20, 0);
    serialBox.addToolTip("³³ttSerialYN³³Aktiviert die serielle Kommunikation mit dem Telbo-Board.", "", 0, 200, 1);
    serialBox.setCheck(setup.getValue("setup", "serialConnection", 0) ? 1 : 0);
    addHandler(serialBox, &AvrRunWnd::onChkSerial);
    comConfigButton.createCtrl(this, "³³btnSettings³³Einstellungen", -120, 40, -10, 20, 1);
    comConfigButton.addToolTip("³³ttBtnComCfg³³Legen Sie hier die Einstellungen für die serielle Kommunikation mit "
                               "dem Telbo-Board fest.",
                               "", 0, 200, 1);
    addHandler(comConfigButton, &AvrRunWnd::onBtnComConfig);
    receiveBuffer.setLogging(setup.getValue("setup", "recordData", 0), setup.getValue("setup", "logfile-name", ""),
                             setup.getValue("setup", "logfile-typ", "BIN"),
                             setup.getValue("setup", "logfile-blocksize", 0));
    receiveBuffer.setBufferSize(102400);
    receiveBuffer.clear();

    const SString comm = commLabel.title;
    commLabel.createCtrl(this, "", 350, 60, -115, 20, ANCHOR_TOP | ANCHOR_LEFT);
    commLabel.addToolTip("³³ttTxtComString³³die aktuellen Eintellungen für die serielle Kommunikation", "", 0, 200, 1);
    createLabel(sendingHeader, "³³txtSendData³³Daten Senden", 320, 75, 150, 18, 1, 13, 0x000000);
    createLabel(textLabel, "³³txtSendText³³Text: ", 330, 100, 40, 20, 0, 0, 0);
    textEdit.createCtrl(this, "", 370, 100, -130, 20, ANCHOR_LEFT | ANCHOR_RIGHT);
    textEdit.addToolTip("³³ttEditSendText³³Daten die Sie hier eingeben werden als Text an das Telbo-Board übertragen.",
                        "", 0, 200, 1);
    sendTextButton.createCtrl(this, "³³btnSend³³Senden", -120, 100, -10, 20, ANCHOR_RIGHT);
    addHandler(sendTextButton, &AvrRunWnd::sendText);
    createLabel(numbersLabel, "³³txtSendByte³³Zahl: ", 330, 125, 40, 20, 0, 0, 0);
    numbersEdit.createCtrl(this, "", 370, 125, -130, 20, ANCHOR_LEFT | ANCHOR_RIGHT);
    numbersEdit.addToolTip("³³ttEditSendByte³³Geben Sie hier zu übertragende Zahlen in verschiedenen Formaten an\n"
                           "(z.B.: 22;0x3F;0b10010110).\nSie können ';' und ' ' als Trennzeichen verwenden.\nVon jeder "
                           "Zahl wird nur das niedrigste Byte übertragen.",
                           "", 0, 200, 1);
    sendNumbersButton.createCtrl(this, "³³btnSend³³Senden", -120, 125, -10, 20, ANCHOR_RIGHT);
    addHandler(sendNumbersButton, &AvrRunWnd::sendNumbers);
    createLabel(recordingHeader, "³³txtRecorder³³Daten Aufzeichnen", 320, 150, 150, 18, 1, 13, 0x000000);
    updateControls();
    createLabel(receivingHeader, "³³txtRecData³³Daten Empfangen", 320, 185, 150, 18, 1, 13, 0x000000);
    recordBox.createCtrl(this, "³³chkRecAktiv³³aktivieren", 370, 165, CTRL_KEEP_SIZE, CTRL_KEEP_SIZE, 1);
    recordBox.setCheck(setup.getValue("setup", "recordData", 0) ? 1 : 0);
    addHandler(recordBox, &AvrRunWnd::onChkRecord);
    logConfigButton.createCtrl(this, "³³btnSettings³³Einstellungen", -240, 165, 110, 20, ANCHOR_RIGHT | ANCHOR_TOP);
    addHandler(logConfigButton, &AvrRunWnd::onBtnLogConfig);
    serialBox.addDependentCtrl(&recordBox, DEPENDENT_ENABLED_WHEN_CHECKED);
    serialBox.addDependentCtrl(&logConfigButton, DEPENDENT_ENABLED_WHEN_CHECKED);
    commLabel.setWindowText(comm);

    const SSize client = getClientSize();
    const SRect area(310, 205, client.width - 320, client.height - 277, 0);
    ViewPanel* pages[] = {&textPanel, &digitPanel, &osziPanel};
    Display* views[] = {&textPanel.text, &digitPanel.digits, &osziPanel.plot};
    const char* titles[] = {"³³mnuText³³Text", "³³mnuZahl³³Zahl", "³³mnuOszi³³Oszi"};
    for (int i = 0; i < 3; ++i) {
        pages[i]->designedRect = area;
        pages[i]->device.setBackgroundColor(device.getBackgroundColor());
        views[i]->inputBuffer = &receiveBuffer;
        tabs.add(pages[i], titles[i]);
    }
    // 22 pixels taller than the pages, for the tab buttons above them.
    tabs.designedRect.set(area.x, area.y, area.width, area.height + 22, 0);
    tabs.create(this);
    tabs.show(SW_RESTORE);
}

void AvrRunWnd::updateControls()
{
    const int serial = serialBox.getCheck() == 1;
    // Sending only while a test with the serial connection runs, the settings only while none
    // runs; recording goes with the serial connection.
    const struct {
        SWindow& control;
        int enabled;
    } states[] = {
        {sendTextButton, serial && running}, {sendNumbersButton, serial && running},
        {comConfigButton, !running},         {serialBox, !running},
        {recordBox, !running && serial},     {logConfigButton, !running && serial},
    };
    // A control that is disabled takes the keyboard focus with it, and F6 would reach no window.
    bool focusLost = false;
    for (const auto& state : states) {
        focusLost = focusLost || (!state.enabled && state.control.hasFocus());
        state.control.enable(state.enabled);
    }
    if (focusLost)
        setFocus();
}

void AvrRunWnd::onChkSerial()
{
    updateControls();
    applicationBasic.openUserConfigFile();
    applicationBasic.userConfig.setValue("setup", "serialConnection", serialBox.getCheck());
}

void AvrRunWnd::onChkRecord()
{
    applicationBasic.openUserConfigFile();
    applicationBasic.userConfig.setValue("setup", "recordData", recordBox.getCheck());
}

void AvrRunWnd::onBtnComConfig()
{
    ComDlg dialog;
    dialog.comm = commLabel.getWindowText();
    dialog.prog = prog;
    dialog.powerOnLeave = powerOnLeave;
    dialog.powerControl = powerControl;
    dialog.create(this);
    if (dialog.showModal(0) != 1)
        return;
    commLabel.setWindowText(dialog.comm);
    prog = dialog.prog;
    powerOnLeave = dialog.powerOnLeave;
    powerControl = dialog.powerControl;
}

void AvrRunWnd::onBtnLogConfig()
{
    LogConfigDlg dialog;
    dialog.receiveBuffer = &receiveBuffer;
    dialog.create(this);
    dialog.showModal(0);
}

SString AvrRunWnd::commPort()
{
    SString rest = commLabel.getWindowText();
    return rest.cutToken(",");
}

void AvrRunWnd::proCommand(const char* letter)
{
    KelvoUSB channel;
    if (!channel.open(commPort(), nullptr, 1))
        return;
    channel.sendCmd(letter, nullptr);
    channel.close(0);
}

void AvrRunWnd::onBtnStartStop()
{
    if (busy) {
        debug.print("#############blockiert#############");
        return;
    }
    if (running)
        stop();
    else
        start();
    afterStartStop();
}

void AvrRunWnd::start()
{
    busy = 1;
    receiveBuffer.SAvrBoard::disconnect();
    debug.print("#############Starten#############");
    SString port, programmer;
    if (prog.startsWith("LPT")) {
        port = prog;
        port.toUpper();
        programmer = "sp12";
    } else if (SComPortSettings::isPortName(prog)) {
        port = prog;
        programmer = "avr910";
    }
    if (powerControl == 0 || port.isEmpty()) {
        port = "UNKNOWN";
        programmer = "unknown";
    }
    debug.print("AvrRunWnd::onBtnStartStop(..) gewünschte Programmer-Verbindung: " + port + "; " + programmer);
    const int serial = serialBox.getCheck() == 1;
    const int pro = prog == "kelvoUsbPro";
    if (pro)
        proCommand(serial ? "d" : "q");
    receiveBuffer.SAvrBoard::disconnect();
    receiveBuffer.initProg(port, "ATmega8", programmer, "");
    if (!receiveBuffer.connectProg()) {
        messageBox("Fehler: es konnte keine Verbindung zum Board hergestellt werden.\r\nBitte überprüfen Sie:\r\n"
                   "\t- ob das Board korrekt angeschlossen ist,\r\n\t- die Einstellungen.\r\n",
                   "Fehler", MB_ICONERROR);
        busy = 0;
        return;
    }
    if (!pro) {
        if (serial)
            receiveBuffer.modeRS232();
        else
            receiveBuffer.modeQuiet();
        if (powerControl == 1)
            receiveBuffer.powerOnOff(1);
    }
    receiveBuffer.clear();
    textPanel.text.reset();
    digitPanel.digits.reset();
    osziPanel.plot.reset();
    powerPicture.loadImage("schalter_005.bmp");
    startStopButton.setWindowText("³³stop³³Stopp");
    running = 1;
    updateControls();
    if (serial) {
        receiveBuffer.setLogging(recordBox.getCheck() == 1, "", "", -11);
        receiveBuffer.connect();
        if (!receiveBuffer.connectData(commLabel.getWindowText(), 0)) {
            // The stop releases the connection and with it the reason: it is taken first.
            const SString reason = receiveBuffer.serialPort.errorText;
            busy = 0;
            onBtnStartStop();
            messageBox("Fehler beim Öffnen des ComPorts.\r\n" + reason, "Fehler", MB_ICONERROR);
            return;
        }
    } else {
        receiveBuffer.setLogging(0, "", "", -11);
    }
    SetTimer(handle, recordingCheck, 200, nullptr);
    debug.print("#############gestartet#############");
    busy = 0;
}

void AvrRunWnd::stop()
{
    busy = 1;
    debug.print("#############Stopen#############");
    running = 0;
    KillTimer(handle, recordingCheck);
    powerPicture.loadImage("schalter_006.bmp");
    startStopButton.setWindowText("³³start³³Start");
    updateControls();
    const int serial = serialBox.getCheck() == 1;
    const int pro = prog == "kelvoUsbPro";
    if (!pro && serial && receiveBuffer.isConnectedData())
        receiveBuffer.disconnectData();
    // Unhooked first on every road: a byte still in flight would open the closed file again
    // ("w+b"), empty it and keep it open into the next run. The Pro's data connection lasts
    // until the release below.
    receiveBuffer.disconnect();
    // Every stop ends the recording, the Pro's too: the next start begins the file anew.
    receiveBuffer.closeLog();
    if (!pro) {
        if (powerControl == 1)
            receiveBuffer.powerOnOff(0);
        receiveBuffer.modeProg();
    }
    receiveBuffer.SAvrBoard::disconnect();
    if (pro && serial)
        proCommand("p");
    onTimer(0);
    debug.print("#############gestopt#############");
    busy = 0;
}

void AvrRunWnd::onTimer(int)
{
    SString failure;
    if (receiveBuffer.takeError(failure))
        messageBox(failure, "Fehler", MB_ICONERROR);
}

void AvrRunWnd::sendText()
{
    // The board reads single bytes: each character as its Windows-1252 byte, as the text view shows them.
    const SString text = textEdit.getWindowText();
    SString bytes;
    for (int at = 0; at < text.getLength();) {
        unsigned int codePoint = 0;
        at += utf8::decode(text.getBuffer() + at, text.getLength() - at, &codePoint);
        const int byte = utf8::windows1252Byte(codePoint);
        bytes += static_cast<char>(byte < 0 ? '?' : byte);
    }
    receiveBuffer.sendData(bytes);
    textEdit.setFocus();
    textEdit.setSel(0, -1);
}

int AvrRunWnd::readNumbers(const SString& text, SMem& bytes, SString& reason)
{
    SString rest = text;
    rest.replace(" ", ";", 0);
    bytes.setSize(0);
    while (!rest.isEmpty()) {
        SString token = rest.cutToken(";");
        if (token.isEmpty())
            continue;
        const int sign = token.getAt(0) == '-' || token.getAt(0) == '+';
        int value;
        if (token.startsWith("0x") || token.startsWith("0X")) {
            if (!allDigits(token, 2, [](int c) { return std::isxdigit(c); })) {
                reason = "Die Eingabe '" + token + "' ist keine Zahl.";
                return 0;
            }
            value = ("0x" + token.mid(2)).toInt();
        } else if (token.startsWith("0b")) {
            if (!allDigits(token, 2, isBinaryDigit)) {
                reason = "Die Eingabe '" + token + "' ist keine Zahl.";
                return 0;
            }
            value = token.toInt();
        } else if (token.getAt(0) == '#' && token.getLength() == 7 && allDigits(token, 1, [](int c) { return std::isxdigit(c); })) {
            value = token.toInt();
        } else if (allDigits(token, sign, [](int c) { return std::isdigit(c); })) {
            value = token.toInt();
        } else {
            reason = "Die Eingabe '" + token + "' ist keine Zahl.";
            return 0;
        }
        const char byte = static_cast<char>(value & 0xFF);
        bytes.append(&byte, 1);
    }
    return 1;
}

void AvrRunWnd::sendNumbers()
{
    SMem bytes;
    SString reason;
    if (!readNumbers(numbersEdit.getWindowText(), bytes, reason)) {
        messageBox(reason + "\r\nEs wurde nichts gesendet.", "Fehler", MB_ICONERROR);
        return;
    }
    for (int i = 0; i < bytes.getSize(); ++i) {
        receiveBuffer.sendData(static_cast<char>(bytes.getAt(i)));
        numbersEdit.setFocus();
        numbersEdit.setSel(0, -1);
    }
}

int AvrRunWnd::sendFromFocus()
{
    if (textEdit.hasFocus()) {
        sendText();
        return 1;
    }
    if (numbersEdit.hasFocus()) {
        sendNumbers();
        return 1;
    }
    return 0;
}

int AvrRunWnd::onKeyDown(int, int, int virtualKey, int)
{
    if (keyDown(VK_CONTROL) || keyDown(VK_SHIFT))
        return 0;
    if (virtualKey == VK_F6) {
        onBtnStartStop();
        return 1;
    }
    if (virtualKey == VK_RETURN)
        return sendFromFocus();
    return 0;
}

void AvrRunWnd::onHide()
{
    debug.print("AvrRunWnd::onHide(..)");
    applicationBasic.openUserConfigFile();
    SFileIni& configuration = applicationBasic.userConfig;
    if (!prog.isEmpty())
        configuration.setValue("AvrRun", "prog", prog);
    const SString comm = commLabel.getWindowText();
    if (!comm.isEmpty())
        configuration.setValue("AvrRun", "comm", comm);
    configuration.setValue("AvrRun", "powerControl", powerControl);
    configuration.setValue("AvrRun", "powerOnLeave", powerOnLeave);
    configuration.save();
}

int AvrRunWnd::onClose()
{
    debug.print("AvrRunWnd::onClose(..)");
    if (running)
        onBtnStartStop();
    if (powerControl == 1)
        receiveBuffer.powerOnOff(powerOnLeave);
    onHide();
    return 1;
}
