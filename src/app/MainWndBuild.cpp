// The main window's build steps: include files, compile, link and HEX conversion as child processes.
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "app/MainWnd.h"
#include "app/ToolCommand.h"

namespace {

// avr-libc's headers below the tool chain's root (Debian: /usr/lib/avr/include); a tool chain
// built apart keeps them in avr/include.
SString avrLibcIncludeFolder(const SString& root)
{
    SString debian = root + "/lib/avr/include";
    SString apart = root + "/avr/include";
    return !SFileFind::exists(debian) && SFileFind::exists(apart) ? apart : debian;
}

// A path as the text of a GNU assembler string.
SString assemblerString(const SString& path)
{
    SString text = path;
    text.replace("\\", "\\\\");
    text.replace("\"", "\\\"");
    return text;
}

SString inFolder(const SString& folder, const SString& file)
{
    return file.startsWith("/") ? file : folder + "/" + file;
}

}  // namespace

int MainWnd::compileSource(SMapStringToString& params, SMapStringToString& tools)
{
    if (tools.get("sprache") == "s" && tools.get("dialekt") == "gnu")
        writeIncludeFiles(params);
    if (tools.get("sprache") == "c" && params.get("FILEEXT") == "c")
        outputWindow.view.write("Hinweis: Um den vollen Funktionsumfang von C/C++ nutzen zu können, verwenden Sie bitte "
                                "die Dateiendung '.cc' oder '.cpp'<br>");
    if (tools.get("compilerExe").isEmpty())
        return 1;
    return runToolStep(params, tools, "compilerExe", "compilerPara", "<b>compilieren ...</b>",
                       "Compilieren:\r\nProgramm:\t");
}

int MainWnd::linkAndConvert(SMapStringToString& params, SMapStringToString& tools)
{
    int ok = 1;
    if (!tools.get("linkerExe").isEmpty())
        ok = runToolStep(params, tools, "linkerExe", "linkerPara", "<b>linken ...</b>", "Linken:\r\nProgramm:\t");
    if (ok && !tools.get("elf2hexExe").isEmpty())
        ok = runToolStep(params, tools, "elf2hexExe", "elf2hexPara", "<b>konvertiere ...</b>",
                         "elf2hex:\r\nProgramm:\t");
    if (ok && !tools.get("elf2eepExe").isEmpty() &&
        !runToolStep(params, tools, "elf2eepExe", "elf2eepPara", nullptr, "elf2eep:\r\nProgramm:\t")) {
        // An EEPROM image is optional: without it the build goes on, but no stale one may be burnt.
        SString eeprom = params.get("FILEPFAD") + "/" + params.get("FILETITEL") + ".eep";
        if (SFileFind::exists(eeprom))
            SFileSystem::deleteFile(eeprom, 0);
    }
    return ok;
}

int MainWnd::runToolStep(SMapStringToString& params, SMapStringToString& tools, const char* programKey,
                         const char* templateKey, const char* header, const char* label)
{
    HTMLOutputControl& view = outputWindow.view;
    SString program = tools.get(programKey);
    if (header)
        view.writeln(header);
    ToolCommand command;
    if (!command.build(tools.get(templateKey), params, program)) {
        view.write(command.getRefusal());
        return 0;
    }
    SString folder = params.get("FILEPFAD");
    SString parameters = command.getParameterLine();
    debug.print(label + program + "\r\nParameter:\t" + parameters + "\r\nPfad:\t" + folder + "\r\n");

    // An output file left by an earlier build must never pass for this run's.
    SString output = command.getOutputFile();
    SString outputPath = inFolder(folder, output);
    if (!output.isEmpty() && SFileFind::exists(outputPath))
        SFileSystem::deleteFile(outputPath, 1);
    // The runner has the exit code and every line when runTool returns: no pause is needed.
    if (!view.runTool(program, parameters, folder)) {
        if (view.getLastExitCode() == -1)
            view.write("FEHLER: Das Programm <b>" + SString::escapeHtml(program) +
                       "</b> konnte nicht gestartet werden: " + SString::escapeHtml(view.getLastError()) + "<br>");
        return 0;
    }
    // A cancelled tool was killed, which its exit code tells.
    if (view.getLastExitCode() != 0)
        return 0;
    if (!output.isEmpty() && !SFileFind::exists(outputPath)) {
        view.write("FEHLER: <b>" + SString::escapeHtml(SFileSystem::getFileName(program)) +
                   "</b> hat die Datei <b>" + SString::escapeHtml(output) + "</b> nicht erzeugt.<br>");
        return 0;
    }
    return 1;
}

void MainWnd::writeIncludeFiles(SMapStringToString& params)
{
    SString mcu = params.get("mcu");
    SString name = "AVR_" + mcu + ".H";
    SString toolChainInclude = avrLibcIncludeFolder(settingsPage.getSetting("winavrPath"));
    SString resources = getResourceFolder();
    SString folder;
    if (SFileFind::exists(toolChainInclude) && SFileFind::exists(toolChainInclude + "/" + name)) {
        // a file the user put beside the tool chain's headers is used as it is
        folder = toolChainInclude;
    } else if (SFileFind::exists(resources)) {
        if (!SFileFind::exists(resources + "/" + name))
            createHeaderFile(resources + "/" + name, mcu);
        folder = resources;
    }
    if (folder.isEmpty()) {
        folder = toolChainInclude;
        name = "AVR_default.H";
    }
    SFile::writeFile(resources + "/AVR.H", ".include \"" + assemblerString(folder + "/" + name) + "\"\r\n");
}
