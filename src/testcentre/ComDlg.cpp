// The serial settings dialog: the controls, filling them from the comm text and the hardware value, and reading them back.
#include "testcentre/ComDlg.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/SStringList.h"
#include "device/SAvrBoard.h"
#include "device/SComPort.h"
#include "device/SComPortSettings.h"
#include "platform/SerialLine.h"

namespace {

const char* const rates[] = {"110",   "300",   "600",   "1200",   "2400",   "4800",   "9600",   "14400",  "19200",
                             "28800", "38400", "56000", "57600",  "115200", "128000", "250000", "256000", "500000"};
const char* const parities[] = {"None", "Odd", "Even", "Mark", "Space"};
const char* const stopBits[] = {"1", "1.5", "2"};
const char* const hardware[] = {"Board ohne Power-Control", "Telbo Board Classic an LPT1", "Telbo Board Classic an LPT2",
                                "Telbo Board Classic an LPT3", "Telbo Board Duo",           "KelvoUSB Duo",
                                "KelvoUSB Pro"};

bool isDecimal(const SString& text)
{
    if (text.isEmpty())
        return false;
    for (int i = 0; i < text.getLength(); ++i)
        if (text.getAt(i) < '0' || text.getAt(i) > '9')
            return false;
    return true;
}

// A rate as the field gives it: decimal, "0x" hexadecimal or "0b" binary; -1 for anything else.
int readRate(SString text)
{
    text.trim();
    if (isDecimal(text))
        return text.toInt();
    const bool hex = text.startsWith("0x"), binary = text.startsWith("0b");
    if (!hex && !binary)
        return -1;
    const SString digits = text.mid(2);
    for (int i = 0; i < digits.getLength(); ++i) {
        const char c = digits.getAt(i);
        const bool ok = hex ? (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')
                            : c == '0' || c == '1';
        if (!ok)
            return -1;
    }
    return digits.isEmpty() ? -1 : text.toInt();
}

// A drop-down list without edit field on white.
void whiten(SComboBox& list)
{
    list.styleNoEdit();
    list.device.setFillColor(0xFFFFFF);
    list.device.setTextColor(-2, 0xFFFFFF);
}

}  // namespace

void ComDlg::onPreCreateWindow()
{
    style |= WS_DLGFRAME;
    designedRect.width = 350;
    designedRect.height = 350;
    title = "Einstellung der Kommunikationsverbindung";
    if (parent)
        device.setBackgroundColor(parent->device.getBackgroundColor());
    SDialog::onPreCreateWindow();
}

// A list without edit field is white. The dropped lists scroll by themselves.
void ComDlg::createList(SComboBox& list, const char* label, int y, int editable)
{
    if (!editable)
        whiten(list);
    list.createCtrl(this, "", 80, y, 150, 200, 1);
    list.addLabel(label, -60, 0);
}

void ComDlg::onInitWindow()
{
    createList(portField, "Port", 20, 1);
    SStringList ports;
    SAvrBoard::getComPorts(ports);
    for (int i = 0; i < ports.getCount(); ++i)
        portField.addString(ports.getAt(i), i);
    createList(baudField, "Baud", 50, 1);
    for (const char* rate : rates)
        baudField.addString(rate, 0);
    createList(parityList, "Parität", 80, 0);
    for (const char* parity : parities)
        parityList.addString(parity, parity[0]);
    createList(dataBitsList, "Datenbits", 110, 0);
    for (int bits = 4; bits <= 9; ++bits)
        dataBitsList.addString(SString::fromInt(bits), bits);
    createList(stopBitsList, "Stopbits", 140, 0);
    for (int i = 0; i < 3; ++i)
        stopBitsList.addString(stopBits[i], i);

    heading.device.setFont("Arial", 14, -2, -2, FW_BOLD);
    // Wide enough for their texts, which the default size of 80 pixels would cut.
    heading.createCtrl(this, "COM - Verbindung", 10, 10, 200, 25, 1);
    powerControlBox.device.setFont("Arial", 14, -2, -2, FW_BOLD);
    powerControlBox.createCtrl(this, "Power Control", 10, 160, 180, 25, 1);
    powerControlBox.addToolTip(
        "Diese Funktion steht nur beim Telbo-Board1, Telbo-Board2 und KelvoUSB zur Verfügung.", "Power Control", 1, 200, 1);
    powerOnLeaveBox.createCtrl(this, "Power ON beim Verlassen des Testzentrums ", 20, 250, 300, 20, 1);
    whiten(hardwareList);
    hardwareList.createCtrl(this, "", 200, 220, 140, 150, 1);
    hardwareList.addLabel("Hardware", -60, 0);
    for (const char* entry : hardware)
        hardwareList.addString(entry, 0);
    createCancelButton("Abbruch", -180, -30, 80, 20);
    createOkButton("OK", -90, -30, 80, 20);

    fillFromComm();
    selectHardware();
    powerOnLeaveBox.setCheck(powerOnLeave ? 1 : 0);
    powerControlBox.setCheck(powerControl ? 1 : 0);
    // Applied at once from the box's state, and at every click.
    powerControlBox.addDependentCtrl(&powerOnLeaveBox, DEPENDENT_ENABLED_WHEN_CHECKED);
    powerControlBox.addDependentCtrl(&hardwareList, DEPENDENT_ENABLED_WHEN_CHECKED);
}

void ComDlg::fillFromComm()
{
    SString rest = comm;
    SString fields[5];
    for (SString& field : fields)
        field = rest.cutToken(",");
    portField.setWindowText(fields[0]);
    baudField.setWindowText(fields[1]);
    // An empty parity counts as N; empty data and stop bits as 8 and 1, as in every comm text.
    SString parity = fields[2] + "N";
    parity.toUpper();
    const char letter = parity.getAt(0);
    for (int i = 0; i < parityList.getCount(); ++i)
        if (parityList.getItemData(i) == letter)
            parityList.setCurSel(i);
    dataBitsList.selectString(fields[3].isEmpty() ? SString("8") : fields[3], 0);
    stopBitsList.selectString(fields[4].isEmpty() ? SString("1") : fields[4], 0);
}

void ComDlg::selectHardware()
{
    debug.print("ComDlg::onInitWindow(..) p=" + prog);
    SString lower = prog;
    lower.toLower();
    if (lower.find("kelvousbpro") >= 0) {
        hardwareList.selectString("KelvoUSB Pro", 0);
    } else if (lower.find("lpt") >= 0) {
        SString upper = prog;
        upper.toUpper();
        const int index = hardwareList.findString("Telbo Board Classic an " + upper, 1, 0);
        hardwareList.setCurSel(index);
    } else if (SComPortSettings::isPortName(prog)) {
        hardwareList.selectString("KelvoUSB Duo", 0);
    } else {
        hardwareList.selectString("Board ohne Power-Control", 0);
    }
}

SString ComDlg::refusal()
{
    SString portReason;
    if (!SComPort::checkPort(portField.getWindowText(), portReason))
        return portReason;
    const SString rateText = baudField.getWindowText();
    const int rate = readRate(rateText);
    if (rate < 0)
        return "Die Baudrate '" + rateText + "' ist keine Zahl.";
    if (parityList.getCurSel() < 0)
        return "Bitte wählen Sie die Parität aus.";
    if (dataBitsList.getCurSel() < 0)
        return "Bitte wählen Sie die Anzahl der Datenbits aus.";
    if (stopBitsList.getCurSel() < 0)
        return "Bitte wählen Sie die Anzahl der Stopbits aus.";
    const int refused = platform::SerialLine::checkRequest(rate, platform::SerialLine::None,
                                                           dataBitsList.getItemData(dataBitsList.getCurSel()),
                                                           stopBitsList.getItemData(stopBitsList.getCurSel()));
    if (refused == platform::SerialLine::Accepted)
        return "";
    SComPortSettings settings;
    settings.baudRate = rate;
    settings.dataBits = dataBitsList.getItemData(dataBitsList.getCurSel());
    return SComPort::refusalText(refused, settings);
}

SString ComDlg::hardwareValue()
{
    if (!powerControl)
        return "unknown";
    const SString entry = hardwareList.getItemText(hardwareList.getCurSel());
    if (entry == "KelvoUSB Pro")
        return "kelvoUsbPro";
    if (entry == "KelvoUSB Duo" || entry == "Telbo Board Duo")
        return portField.getWindowText();
    if (entry == "Board ohne Power-Control")
        return "unknown";
    return entry.mid(-4);
}

int ComDlg::onOk()
{
    const SString reason = refusal();
    if (!reason.isEmpty()) {
        messageBox(reason, "Fehler", MB_ICONERROR);
        return 0;
    }
    SString text = portField.getWindowText();
    text.appendFormat(",%d,%c,%d,", readRate(baudField.getWindowText()),
                      static_cast<char>(parityList.getItemData(parityList.getCurSel())),
                      dataBitsList.getItemData(dataBitsList.getCurSel()));
    text += stopBitsList.getItemText(stopBitsList.getCurSel());
    comm = text;
    powerOnLeave = powerOnLeaveBox.getCheck() == 1 ? 1 : 0;
    powerControl = powerControlBox.getCheck() == 1 ? 1 : 0;
    prog = hardwareValue();
    return 1;
}
