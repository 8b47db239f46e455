// The line-break controls of the text and number settings dialogs and the reading of a newline code.
#include "testcentre/LineBreakConfigDlg.h"

#include <cctype>

#include "DATA_DISPLAY/DisplaySettings.h"
#include "KIV_UTIL/Utf8.h"

namespace {

// The whole text is one number as SString reads it: decimal with an optional sign, "0x"
// hexadecimal or "0b" binary.
bool isNumber(const SString& text)
{
    const char* s = text.getBuffer();
    const int length = text.getLength();
    int at = 0;
    int (*digit)(int) = [](int c) { return std::isdigit(c); };
    if (length > 2 && s[0] == '0' && s[1] == 'x') {
        at = 2;
        digit = [](int c) { return std::isxdigit(c); };
    } else if (length > 2 && s[0] == '0' && s[1] == 'b') {
        at = 2;
        digit = [](int c) { return c == '0' || c == '1' ? 1 : 0; };
    } else if (length > 1 && (s[0] == '-' || s[0] == '+')) {
        at = 1;
    }
    if (at >= length)
        return false;
    for (; at < length; ++at)
        if (!digit(static_cast<unsigned char>(s[at])))
            return false;
    return true;
}

}  // namespace

void LineBreakConfigDlg::createLineControls(int x, int y, const SRect& modeRect, int fieldX, int widthY, int codeY,
                                             const SString& widthTip)
{
    createHeading(heading, "Zeilenumbruch", x, y);
    createGroup(modeGroup, modeRect, {{"Fensterrand", 0}, {"feste Breite", 1}, {"Newline Zeichen", 2}},
                "Legen Sie Fest, ob der Zeilenumbruch am Fensterrand, nach einer bestmmten Anzahl von Zeichen oder "
                "beim Auftreten eines bestimmten Zeichens erfolgen soll.",
                200);
    messageMap.add(new SMessageMapEntry{WM_NOTIFY, modeGroup.getId(), 0, this,
                                        static_cast<void (SWindow::*)()>(&LineBreakConfigDlg::onModeChanged)});
    widthField.createCtrl(this, "", fieldX, widthY, 60, 20, 1);
    widthField.addToolTip(widthTip, "", 0, 200, 1);
    widthField.disable(1);
    codeField.createCtrl(this, "", fieldX, codeY, 60, 20, 1);
    codeField.addToolTip("Geben Sie hier das Zeichen für einen Zeilenumbruch an.\nMöglich sind Zeichen (z.B.: A, g, "
                         "\\n, ...) und Zahlenwerte nach dem ASCII-Code (z.B.: 13, 0x0D, ...).\nDas Zeichen für den "
                         "Zeichenumbruch wird nicht dargestellt.",
                         "", 0, 200, 1);
    codeField.disable(1);
}

void LineBreakConfigDlg::onModeChanged()
{
    const int mode = modeGroup.getValue();
    widthField.enable(mode == 1);
    codeField.enable(mode == 2);
}

SString LineBreakConfigDlg::showNewlineCode(int code)
{
    SString text;
    text.format("0x%02X", code & 0xFF);
    return text;
}

int LineBreakConfigDlg::readNewlineCode(const SString& text)
{
    SString copy = text;
    copy.replace("\\n", "10", 0);
    copy.replace("\\r", "13", 0);
    if (copy.isEmpty())
        return 0;
    int byte;
    if (isNumber(copy)) {
        byte = copy.toInt() & 0xFF;
    } else {
        unsigned int codePoint = 0;
        utf8::decode(copy.getBuffer(), copy.getLength(), &codePoint);
        byte = utf8::windows1252Byte(codePoint);
        if (byte < 0)
            byte = '?';
    }
    return static_cast<signed char>(byte);
}

void LineBreakConfigDlg::showLineSettings(const DisplaySettings& settings, int width)
{
    modeGroup.setValue(settings.newlineMode);
    SString number;
    number.format("%d", width);
    widthField.setWindowText(number);
    codeField.setWindowText(showNewlineCode(settings.newlineChar));
    onModeChanged();
}

int LineBreakConfigDlg::readLineSettings(DisplaySettings& settings)
{
    settings.newlineMode = modeGroup.getValue();
    if (settings.newlineMode == 2)
        settings.newlineChar = readNewlineCode(codeField.getWindowText());
    SString width = widthField.getWindowText();
    return width.isEmpty() ? 40 : width.toInt();
}

void LineBreakConfigDlg::storeLineSettings(const char* section, const DisplaySettings& settings)
{
    store(section, "newlineMode", settings.newlineMode);
    store(section, "maxLineSize", settings.maxLineSize);
    store(section, "newlineChar", settings.newlineChar);
}
