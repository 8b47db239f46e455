// The IDE's source editor: opening and saving files by type, language plug-ins, title and line links.
#include "app/AvrEditor.h"

#include <mutex>

#include "KIV_COLOREDIT/SceLanguageAsm.h"
#include "KIV_COLOREDIT/SceLanguageBas.h"
#include "KIV_COLOREDIT/SceLanguageCPP.h"
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "gui/SFileDialog.h"

AvrEditor::AvrEditor() = default;

AvrEditor::~AvrEditor()
{
    installLanguage(nullptr);
}

void AvrEditor::installLanguage(SceLanguage* plugin)
{
    // The colouring thread calls the plug-in with the line mutex held.
    SceLanguage* old;
    {
        std::lock_guard<std::recursive_mutex> guard(document.lines.getMutex());
        old = document.language;
        document.language = plugin;
    }
    delete old;
}

LRESULT AvrEditor::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    if (window == handle && handle && message == AVR_EDITOR_GO_TO_LINE)
        goToLine(reinterpret_cast<const char*>(lParam));
    return SColorEdit::wndProc(window, message, wParam, lParam, handled, result);
}

void AvrEditor::onInitWindow()
{
    SColorEdit::onInitWindow();
    setFocus();
    updateTitle();
}

int AvrEditor::onKeyDown(int character, int scanCode, int virtualKey, int firstPress)
{
    if (virtualKey == 'P' && isKeyDown(VK_CONTROL) && !isKeyDown(VK_SHIFT) && printRefused && printRefused())
        return 1;
    return SColorEdit::onKeyDown(character, scanCode, virtualKey, firstPress);
}

void AvrEditor::onPreCreateWindow()
{
    SColorEdit::onPreCreateWindow();
    device.setBackgroundColor(-1);
}

SString AvrEditor::languageOfFile(const SString& path)
{
    SString extension = SFileSystem::getExtension(path);
    extension.trim();
    extension.toLower();
    if (extension == "c" || extension == "cc" || extension == "cpp" || extension == "h" || extension == "hpp")
        return "c";
    if (extension == "asm" || extension == "s")
        return "s";
    if (extension == "elf" || extension == "hex" || extension == "bas")
        return extension;
    return "";
}

void AvrEditor::loadLanguageScheme()
{
    SString previous = language;
    language = languageOfFile(filePath);
    if (language == previous && document.language)
        return;
    SceLanguage* plugin;
    if (language == "s") {
        plugin = new SceLanguageAsm;
        schemaFile = "avr_asm.syn";
    } else if (language == "c") {
        plugin = new SceLanguageCPP;
        schemaFile = "avr_c.syn";
    } else if (language == "bas") {
        plugin = new SceLanguageBas;
        schemaFile = "avr_bas.syn";
    } else {
        plugin = new SceLanguage;
        schemaFile = "unknown.syn";
    }
    installLanguage(plugin);
    loadSchema(schemaFile);
    colourLines(0, -1);
    debug.print("Syntax-Schema geladen: " + schemaFile);
    updateTitle();
}

void AvrEditor::updateTitle()
{
    if (getParent())
        getParent()->setWindowText("Telbo Pendrix - " + filePath);
}

int AvrEditor::openFile(const SString& path)
{
    debug.print("AvrEditor::openFile(..) " + path);
    SString chosen = path;
    int isNew = 0;
    if (path.startsWith("<new>")) {
        isNew = 1;
        chosen = path.endsWith("c") ? "unbenannt.cc" : path.endsWith("bas") ? "unbenannt.bas" : "unbenannt.s";
    }
    // A cancelled dialog, like a file that cannot be read, leaves the document as it was.
    if (path.isEmpty() || path == "<dialog>") {
        SFileDialog dialog;
        dialog.filter = "Quellcodedateien (*.c,*.cc,*.cpp,*.s,*.asm,*.bas)|*.c;*.cc;*.cpp;*.s;*.asm;*.bas|Hexfiles|*.hex|"
                        "Alle Dateien|*.*";
        if (!dialog.open(this, "Quellcodedatei öffnen"))
            return 0;
        chosen = dialog.path;
    }
    SString text, stamp;
    int chosenReadOnly = 0;
    if (!isNew) {
        SFileFind find;
        chosenReadOnly = find.findFirst(chosen) && (find.getAttributes() & 1) ? 1 : 0;
        // Taken before reading: a change while it is read makes the next save ask.
        stamp = SFileSystem::getFileStamp(chosen);
        // The file layer shows its own box when the file cannot be opened.
        SString errorText;
        text = SFile::readFile(chosen, &errorText);
        if (!errorText.isEmpty()) {
            setFocus();
            return 0;
        }
        // A file holding NUL bytes (an ELF image, say) is no source text: it is shown but never
        // written back, so a save asks for a new name instead of truncating it.
        if (text.find('\0') >= 0)
            chosenReadOnly = 1;
    }
    readOnly = chosenReadOnly;
    fileOpen = !isNew && !readOnly;
    diskStamp = stamp;
    // Absolute from here on: the build runs its tools in the file's folder, and the history and
    // the title name the file wherever the program's current folder is.
    filePath = isNew ? chosen : SFileSystem::getFullPath(chosen);
    lineEnd = text.find("\r\n") >= 0 ? "\r\n" : text.find('\n') >= 0 ? "\n" : text.find('\r') >= 0 ? "\r" : "\n";
    loadLanguageScheme();
    // A file with CR line ends only: the control breaks lines at line feeds.
    if (lineEnd == "\r")
        text.replace("\r", "\n");
    setWindowText(text);
    modified = 0;
    if (formatSource(1) >= 3 &&
        messageBox("Der geladene Quelltext ist nicht im empfohlenen Stil formatiert.\r\nSoll er automatisch "
                   "ausgerichtet werden?",
                   "Syntax-Layout", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        formatSource(0);
        invalidateAll();
    }
    updateTitle();
    setFocus();
    return 1;
}

int AvrEditor::save(int saveAs, int askFirst)
{
    if (!isCreated())
        return 1;
    SString text = document.lines.join(lineEnd);
    // An empty untitled document has nothing to keep: no question, no dialog.
    if (text.isEmpty() && !saveAs && !fileOpen && !readOnly)
        return 1;
    int result = 1, write = 1;
    if (saveAs)
        fileOpen = 0;
    if (askFirst && (modified || readOnly)) {
        int answer = messageBox("Sollen die Änderungen gespeichert werden?", "Speichern?", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            result = 0;
        if (answer != IDYES)
            write = 0;
    }
    SString target = filePath;
    if (result && write && !fileOpen)
        result = askSaveName(target);
    else if (result && write && changedOnDisk())
        result = messageBox("Die Datei '" + filePath + "' wurde seit dem Öffnen von einem anderen Programm "
                            "geändert.\r\nSoll sie trotzdem überschrieben werden?",
                            "Speichern?", MB_YESNO | MB_ICONWARNING) == IDYES;
    if (result && write) {
        // An emptied text is written too: the file then becomes empty. Only a written file
        // becomes the document's file; after a failure path, title, text and flag stay.
        SString errorText;
        if (SFile::writeFile(target, text, &errorText)) {
            filePath = target;
            modified = 0;
            fileOpen = 1;
            readOnly = 0;
            diskStamp = SFileSystem::getFileStamp(target);
            updateTitle();
        } else {
            // The file layer has shown its box when the file could not be made; a write that
            // failed (a full disk) is told here.
            if (errorText.startsWith(SFile::writeErrorText))
                messageBox("Die Datei '" + target + "' konnte nicht gespeichert werden.\r\n" + errorText,
                           "Fehler beim Speichern", MB_ICONERROR);
            result = 0;
        }
    }
    if (result)
        loadLanguageScheme();
    return result;
}

int AvrEditor::changedOnDisk()
{
    SString now = SFileSystem::getFileStamp(filePath);
    return !now.isEmpty() && now != diskStamp;
}

int AvrEditor::askSaveName(SString& chosen)
{
    SFileDialog dialog;
    dialog.initialName = filePath;
    SString extension = SFileSystem::getExtension(filePath);
    if (extension.startsWith("c")) {
        dialog.defaultExtension = "cc";
        dialog.filter = "C-Quellcodedateien (*.cpp,*.cc,*.c)|*.cc;*.cpp;*.c|Assemblerdateien (*.s,*.asm)|*.s;*.asm|"
                        "Bascomdateien (*.bas)|*.bas|Alle Dateien|*.*";
    } else if (extension == "bas") {
        dialog.defaultExtension = "bas";
        dialog.filter = "Bascomdateien (*.bas)|*.bas|alle Dateien|*.*";
    } else {
        dialog.defaultExtension = "s";
        dialog.filter = "Assemblerdateien (*.s,*.asm)|*.s;*.asm|alle Dateien|*.*";
    }
    if (!dialog.save(this, "Quellcodedatei speichern unter"))
        return 0;
    chosen = dialog.path;
    return 1;
}

void AvrEditor::printPreview()
{
    SColorEdit::printPreview("", SFileSystem::getFileName(filePath) + ", Seite %a von %s");
}

void AvrEditor::goToLine(const char* link)
{
    SString text = link;
    SString file = text.cutToken(":");
    if (file != SFileSystem::getFileName(filePath)) {
        messageBox("Die gesuchte Zeile befindet sich in einer anderen Datei und kann deshalb nicht angezeigt werden.",
                   "FEHLER", MB_ICONINFORMATION);
        return;
    }
    highlightLine(text.toInt() - 1, 1);
    // The line is where the user goes on typing.
    setFocus();
}
