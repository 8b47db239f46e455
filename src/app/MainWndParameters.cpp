// The main window's build parameter map: settings, then the directives at the head of the source.
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SRegExp.h"
#include "KIV_UTIL/SStringList.h"
#include "app/MainWnd.h"
#include "gui/SResources.h"

namespace {

// A value begins on its directive's line: an empty directive never takes the next line's text.
// A port is a word ("ttyUSB0", "usb") or a device path ("/dev/ttyUSB0", "usb:0003").
const char programmerDirective[] = "%\\n\\s*(;|\\/\\/)\\W*?Programmer\\s*[:=][ \\t]*(.*)%i";
const char portDirective[] = "%\\n\\s*(;|\\/\\/)\\W*?Port\\s*[:=][ \\t]*([\\w\\/.:-]*)%i";
const char processorDirective[] = "%\\n\\s*(;|\\/\\/)\\W*?(?:Pro[zc]essor|Controller|mcu)\\s*[=:][ \\t]*(\\w*)%i";
const char compilerDirective[] = "%\\n\\s*(;|\\/\\/)\\W*?Comp(?:iler){0,1}Options{0,1}\\s*[=:][ \\t]*([^\\n\\r]*)%i";
const char linkerDirective[] = "%\\n\\s*(;|\\/\\/)\\W*?Link(?:er){0,1}Options{0,1}\\s*[=:][ \\t]*([^\\n\\r]*)%i";
const char eepromDirective[] = "%\\n\\s*(;|\\/\\/)\\W*?eeprom\\W?(?:file|datei)?\\s*[=:][ \\t]*([^\\n\\r]*)%i";
const char fusesDirective[] = "%\\n\\s*(;|\\/\\/)\\W*?fuses{0,1}\\s*[=:][ \\t]*([^\\n\\r]*)%i";
const char fuseNumber[] = "/(?:0x[0-9a-f]{2}|0b[0-1]{8}|[0-9]{1,3})/i";

struct FuseItem {
    const char* key;
    const char* notice;
    const char* pattern;
};

const FuseItem fuseItems[] = {
    {"FUSEL", "LowFuses", "/\\s*(?:lfuse|low\\s*fuse|fusel|fuse\\s*low)\\s*[:=][ \\t]*(\\w*)/i"},
    {"FUSEH", "HighFuses", "/\\s*(?:hfuse|high\\s*fuse|fuseh|fuse\\s*high)\\s*[:=][ \\t]*(\\w*)/i"},
    {"FUSEE", "ExtFuses", "/\\s*(?:efuse|ext(?:ended)?\\s*fuse|fusee|fuse\\s*ext(?:ended)?)\\s*[:=][ \\t]*(\\w*)/i"},
    {"LOCK", "LockBits", "/\\s*(?:lock|lock\\s*bits?)\\s*[:=][ \\t]*(\\w*)/i"},
};

// The value group of the directive's first match; 0 when the directive is not there.
int directiveValue(const SString& head, const char* pattern, SString& value)
{
    SStringList found;
    SRegExp expression;
    expression.findAll(head, pattern, found);
    if (found.getCount() < 3)
        return 0;
    value = found.getAt(2);
    value.trim();
    return 1;
}

// A fuse value that passed the number check: "0x" hexadecimal, "0b" binary, else decimal, each
// up to its first character that is no such digit.
int fuseValue(const SString& text)
{
    std::string digits(text.getBuffer(), static_cast<size_t>(text.getLength()));
    int radix = 10;
    if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        radix = 16;
        digits.erase(0, 2);
    } else if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'b' || digits[1] == 'B')) {
        radix = 2;
        digits.erase(0, 2);
    }
    int value = 0;
    for (char c : digits) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
        if (digit >= radix)
            break;
        value = value * radix + digit;
        if (value > 255)
            return -1;
    }
    return value;
}

}  // namespace

int MainWnd::readSourceParameters(SMapStringToString& params)
{
    HTMLOutputControl& view = outputWindow.view;
    const SString& path = editor.getFilePath();
    SString folder = SFileSystem::getDirectory(path);
    SString title = SFileSystem::getFileTitle(path);
    SString extension = SFileSystem::getExtension(path);
    extension.trim();
    extension.toLower();

    SString mcu = settingsPage.getSetting("mcu");
    SString boardId = settingsPage.getSetting("board");
    SString port, compilerOptions, linkerOptions, eepromFile;
    SString fuses[std::size(fuseItems)];
    SString sim = "avr2";
    SString head = getSourceHead();
    SString value;

    if (directiveValue(head, programmerDirective, value) && !value.isEmpty()) {
        const PossibleBoard& board = worker.options.boards.findByInput(value);
        if (board.id.isEmpty()) {
            view.write("Warnung: Die im Quelltext angegebene Einstellung des Programmers ist unbekannt und wird "
                       "ignoriert.<br>");
        } else {
            boardId = board.id;
            view.write("Hinweis: Es wird die im Quelltext angegebene Einstellung des Programmer verwendet: <b>" +
                       SString::escapeHtml(board.text) + "</b><br>");
        }
    }
    port = worker.getPort(boardId);
    if (directiveValue(head, portDirective, value) && !value.isEmpty()) {
        port = value;
        view.write("Hinweis: Es wird die im Quelltext angegebene Einstellung des Ports verwendet: <b>" +
                   SString::escapeHtml(value) + "</b><br>");
    }
    if (directiveValue(head, processorDirective, value) && !value.isEmpty()) {
        mcu = value;
        view.write("Hinweis: Es wird die im Quelltext angegebene Einstellung des Prozessors verwendet: <b>" +
                   SString::escapeHtml(value) + "</b><br>");
    }
    mcu.toUpper();
    mcu.replace("MEGA", "mega");
    mcu.replace("TINY", "tiny");

    SFileIni processors;
    if (!mcu.isEmpty() && processors.open(globalResources.getFile("processor.ini"), 0, 1))
        sim = processors.getValue(mcu, "simulation", "avr2");

    if (directiveValue(head, compilerDirective, compilerOptions))
        view.write("Hinweis: Es werden die im Quelltext angegebenen Compiler-Optionen verwendet: <b>" +
                   SString::escapeHtml(compilerOptions) + "</b><br>");
    if (directiveValue(head, linkerDirective, linkerOptions))
        view.write("Hinweis: Es werden die im Quelltext angegebenen Linker-Optionen verwendet: <b>" +
                   SString::escapeHtml(linkerOptions) + "</b><br>");
    if (directiveValue(head, eepromDirective, value)) {
        SString shown = SString::escapeHtml(value);
        if (!SFileSystem::staysInside(value))
            view.write("Hinweis: Die im Quelltext angegebene EEPROM Datei <b>" + shown +
                       "</b> liegt nicht im Ordner des Quelltextes und wird ignoriert.<br>");
        else if (SFileFind::exists(folder + "/" + value)) {
            eepromFile = value;
            view.write("Hinweis: Es wird die im Quelltext angegebene EEPROM Datei verwendet: <b>" + shown + "</b><br>");
        } else
            view.write("Hinweis: Die im Quelltext angegebene EEPROM Datei <b>" + shown +
                       "</b> wurde nicht gefunden und wird ignoriert.<br>");
    }
    SStringList found;
    SRegExp expression;
    if (expression.findAll(head, fusesDirective, found) > 0) {
        SString line = found.getAt(2);
        int used = 0;
        for (size_t i = 0; i < std::size(fuseItems); ++i) {
            const FuseItem& item = fuseItems[i];
            SStringList matches;
            SRegExp itemExpression;
            int count = itemExpression.findAll(line, item.pattern, matches);
            SString name = item.notice;
            if (count > 1) {
                view.write("Hinweis: Die im Quelltext angegebene " + name + "-Konfiguration ist mehrfach und wird "
                           "ignoriert.<br>");
                continue;
            }
            if (count == 0)
                continue;
            SString number = matches.getAt(1);
            SRegExp numberExpression;
            int byte = numberExpression.findOne(number, fuseNumber, 0) == 0 ? fuseValue(number) : -1;
            if (byte < 0) {
                view.write("Hinweis: Die im Quelltext angegebene " + name + "-Konfiguration ist nicht korrekt und "
                           "wird ignoriert.<br>");
                continue;
            }
            fuses[i] = "0b" + SString::fromInt(byte, 0, 2, 8);
            view.write("Hinweis: Es wird die im Quelltext angegebene " + name + "-Konfiguration verwendet: <b>" +
                       fuses[i] + "</b><br>");
            ++used;
        }
        if (!used)
            view.write("Hinweis: Die im Quelltext angegebene Fuses-Konfiguration ist nicht korrekt und wird "
                       "ignoriert.<br>");
    }

    int ok = !mcu.isEmpty();
    if (!ok)
        view.write("FEHLER: Es wurde kein Controller festgelegt.<br>Bitte tragen Sie den verwendeten Controllertyp in "
                   "'Einstellungen' ein. Sie können den Controller auch im Dateikopf angeben.<br>");

    SString lowerMcu = mcu;
    lowerMcu.toLower();
    params.set("FILETITEL", title);
    params.set("FILEEXT", extension);
    params.set("FILEPFAD", folder);
    params.set("WINAVRPATH", settingsPage.getSetting("winavrPath"));
    params.set("MCU", mcu);
    params.set("mcu", lowerMcu);
    params.set("BOARDID", boardId);
    params.set("PORT", port);
    params.set("SIM", sim);
    params.set("COMPOPTIONS", compilerOptions);
    params.set("LINKOPTIONS", linkerOptions);
    params.set("FILEEEPROM", eepromFile);
    params.set("LOCK", fuses[3]);
    params.set("FUSEL", fuses[0]);
    params.set("FUSEH", fuses[1]);
    params.set("FUSEE", fuses[2]);

    SString line;
    line.appendRepeated("-", 78);
    debug.print(line);
    debug.print(params.toString(" = ", "\r\n"));
    debug.print(line);
    return ok;
}
