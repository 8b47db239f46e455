// The main window's tool chain discovery: language and dialect of the source, tools and templates.
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SRegExp.h"
#include "KIV_UTIL/SStringList.h"
#include "TELBO_BRENNIX_PKG/InputFile.h"
#include "app/MainWnd.h"
#include "gui/SApplicationBasic.h"

namespace {

const char languageDirective[] =
    "%\\n\\s*(;|\\/\\/)\\W*?(?:Language|Sprache)\\s*[:=]\\s*(\\w*)\\s*(?:\\((\\w*)\\)){0,1}%i";
const char atmelDialectMark[] = "%\\n\\s*\\.def|\\n\\s*\\.include[^\\n;]*def\\.inc%i";

const char cCompileTemplate[] = "-mmcu=*mcu* -c \"*FILETITEL*.*FILEEXT*\" *COMPOPTIONS* -o \"*FILETITEL*.o\"";
const char cLinkTemplate[] = "-mmcu=*mcu* \"*FILETITEL*.o\" *LINKOPTIONS* -o \"*FILETITEL*.elf\"";
// The emulation names the processor's family: without it avr-ld refuses e.g. the ATmega2560's objects.
const char gnuLinkTemplate[] = "-m *SIM* \"*FILETITEL*.o\" *LINKOPTIONS* -o \"*FILETITEL*.elf\"";

// The tools' folder below the tool chain's root; none for an empty root (PATH alone).
SString binFolder(const SString& root)
{
    return root.isEmpty() ? SString() : root + "/bin";
}

// The tool as the locator finds it; the bare name when it finds none, so that its step fails
// to start it.
SString toolOrName(const char* name, const SString& folder)
{
    SString path = SFileSystem::findTool(name, folder);
    return path.isEmpty() ? SString(name) : path;
}

// A folder as one argument of a template.
SString quoted(const SString& folder)
{
    SStringList one;
    one.add(folder);
    return SFileSystem::quoteArguments(one);
}

// The flash of the linked program as Intel HEX, with the options the burn splits an ELF file with.
SString gnuHexTemplate()
{
    SStringList options;
    InputFile::addSplitOptions(InputFile::Flash, options);
    return SFileSystem::quoteArguments(options) + " \"*FILETITEL*.elf\" \"*FILETITEL*.hex\"";
}

// " -I <program folder> -I <resource folder> " as template text.
SString includeFolders()
{
    return " -I " + quoted(applicationBasic.programDirectory) + " -I " + quoted(MainWnd::getResourceFolder()) + " ";
}

}  // namespace

int MainWnd::detectTools(SMapStringToString& tools)
{
    detectLanguage(tools);
    SString language = tools.get("sprache");
    SString dialect = tools.get("dialekt");
    if (language.isEmpty())
        return 0;
    if (language == "c")
        return detectCTools(tools);
    if (language == "s" && dialect == "gnu") {
        detectGnuAssemblerTools(tools);
        return 1;
    }
    if (language == "s" && dialect == "atmel")
        return detectAtmelAssemblerTools(tools);
    return 1;
}

void MainWnd::detectLanguage(SMapStringToString& tools)
{
    tools.set("sprache", editor.getLanguage());
    tools.set("dialekt", "");
    SStringList found;
    SRegExp expression;
    expression.findAll(getSourceHead(), languageDirective, found);
    if (found.getCount() > 2) {
        SString word = found.getAt(2);
        SString language = word;
        language.trim();
        language.toLower();
        SString dialectWord = found.getCount() > 3 ? found.getAt(3) : SString();
        SString dialect = dialectWord;
        dialect.trim();
        dialect.toLower();
        if (language == "assembler" || language == "asm") {
            language = "s";
        } else if (language == "c" || language == "cpp") {
            language = "c";
        } else if (language == "bascom") {
            language = "bas";
        } else if (!language.isEmpty()) {
            outputWindow.view.write("Hinweis: Die im Quelltext angegebene Sprache ist unbekannt und wird ignoriert: <b>" +
                                    SString::escapeHtml(word) + "</b><br>");
            language = "";
        }
        if (!language.isEmpty()) {
            tools.set("sprache", language);
            outputWindow.view.write("Hinweis: Es wird die im Quelltext angegebene Sprache verwendet: <b>" +
                                    SString::escapeHtml(word) + "</b><br>");
        }
        if (language == "s" && (dialect == "atmel" || dialect == "gnu")) {
            tools.set("dialekt", dialect);
            outputWindow.view.write("Hinweis: Es wird der im Quelltext angegebene Dialekt verwendet: <b>" +
                                    SString::escapeHtml(dialectWord) + "</b><br>");
        }
    }
    if (tools.get("dialekt").isEmpty() && tools.get("sprache") == "s") {
        SRegExp mark;
        SString dialect = mark.findOne(editor.getWindowText(), atmelDialectMark, 0) >= 0 ? "atmel" : "gnu";
        outputWindow.view.write("Hinweis: Es wurde folgender Dialekt ermittelt: <b>" + dialect + "</b><br>");
        tools.set("dialekt", dialect);
    }
}

int MainWnd::detectCTools(SMapStringToString& tools)
{
    SString root = settingsPage.getSetting("winavrPath");
    SString compiler = SFileSystem::findTool("avr-gcc", binFolder(root));
    if (compiler.isEmpty()) {
        outputWindow.view.write(
            "FEHLER: Der benötigte Kompiler/Linker/Brenner konnte nicht gefunden werden.<br>"
            "Stellen Sie sicher, dass sich die GNU-AVR-Werkzeuge im eingestellten Verzeichnis befinden:<br><b>" +
            SString::escapeHtml(root) +
            "</b> diesen Pfad können Sie unter Extras/Einstellungen anpassen.<br>"
            "Sollten Sie nicht über die GNU-AVR-Werkzeuge verfügen, so installieren Sie die Pakete gcc-avr, "
            "binutils-avr und avr-libc.<br>");
        return 0;
    }
    if (!checkWinAvrRegistry(root)) {
        outputWindow.view.write("FEHLER: Die Binutils des Kompilers (avr-as, avr-ld) konnten nicht gefunden werden.<br>"
                                "Installieren Sie das Paket binutils-avr und kompilieren Sie dann nochmals.<br>");
        return 0;
    }
    tools.set("compilerExe", compiler);
    tools.set("compilerPara", cCompileTemplate);
    tools.set("linkerExe", compiler);
    tools.set("linkerPara", cLinkTemplate);
    return 1;
}

// The registry told the compiler driver where its binutils are; on Linux it finds them itself
// when they are installed, which is all there is to check.
int MainWnd::checkWinAvrRegistry(const SString& winavrPath)
{
    SString folder = binFolder(winavrPath);
    return !SFileSystem::findTool("avr-as", folder).isEmpty() && !SFileSystem::findTool("avr-ld", folder).isEmpty();
}

void MainWnd::detectGnuAssemblerTools(SMapStringToString& tools)
{
    SString folder = binFolder(settingsPage.getSetting("winavrPath"));
    tools.set("compilerExe", toolOrName("avr-as", folder));
    tools.set("compilerPara",
              "-mmcu=*mcu* \"*FILETITEL*.*FILEEXT*\" *COMPOPTIONS*" + includeFolders() + "-o \"*FILETITEL*.o\"");
    tools.set("linkerExe", toolOrName("avr-ld", folder));
    tools.set("linkerPara", gnuLinkTemplate);
    tools.set("elf2hexExe", toolOrName("avr-objcopy", folder));
    tools.set("elf2hexPara", gnuHexTemplate());
}

// avra stands in for Atmel's assembler; it takes no "-v1".
int MainWnd::detectAtmelAssemblerTools(SMapStringToString& tools)
{
    SString assembler = SFileSystem::findTool("avra", settingsPage.getSetting("atmelasmPath"));
    if (assembler.isEmpty()) {
        outputWindow.view.write("Fehler: Der Assembler avra ist nicht installiert.<br>"
                                "Verwenden Sie den GNU-Assembler oder installieren Sie das Paket avra.<br>");
        return 0;
    }
    tools.set("compilerExe", assembler);
    tools.set("compilerPara", "-fI *COMPOPTIONS*" + includeFolders() +
                                  "-o \"*FILETITEL*.hex\" -e \"*FILETITEL*.eep\" \"*FILETITEL*.*FILEEXT*\"");
    return 1;
}
