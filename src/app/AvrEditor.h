// The IDE's source editor: the editor control with a file, its language plug-in and schema, title and line links.
#pragma once

#include <functional>

#include "KIV_COLOREDIT/SColorEdit.h"

class SFileIni;

// The private message of a link from the tool output pane: lParam is "file:line".
constexpr UINT AVR_EDITOR_GO_TO_LINE = 17584;

// A document is untitled (no folder in its path), open writable, or open read-only. Saving
// replaces the file through a new file beside it, so a failed save leaves it as it was; a file
// that another program changed meanwhile is overwritten only when the user says so. A failed
// open or save leaves the document as it was.
class AvrEditor : public SColorEdit {
public:
    AvrEditor();
    ~AvrEditor() override;
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "AvrEditor"; }
    void onInitWindow() override;
    void onPreCreateWindow() override;
    int onKeyDown(int character, int scanCode, int virtualKey, int firstPress) override;
    virtual void goToLine(const char* link);

    // 1 when a file was opened or a new document started ("<new>", "<new>c", "<new>bas").
    int openFile(const SString& path);
    // 0 when the user cancelled or the file could not be written; else 1.
    int save(int saveAs, int askFirst);
    void insertTemplate(const SString& templateFile, const SString& templateName);
    // The print preview, each page footed with the file name and "Seite n von m".
    void printPreview();
    static SString languageOfFile(const SString& path);
    void loadLanguageScheme();
    void updateTitle();

    const SString& getFilePath() const { return filePath; }
    const SString& getLanguage() const { return language; }
    const SString& getSchemaFile() const { return schemaFile; }
    int isReadOnly() const { return readOnly; }

    // Asked before Ctrl+P opens the print preview, which is also the owner's print command: 1
    // refuses it (the main window does while a build runs).
    std::function<int()> printRefused;

private:
    void installLanguage(SceLanguage* plugin);
    // One empty line.
    int isEmptyDocument();
    // The save dialog with the filter and default extension of the current path's kind; 1 when a
    // name was chosen, which goes to chosen.
    int askSaveName(SString& chosen);
    // 1 when another program has changed or replaced the file since it was read or written here.
    int changedOnDisk();
    // The body of an include or declaration section that the plug-in finds missing, inserted
    // where it says; the number of lines inserted.
    int insertChecked(SFileIni& ini, const char* section, const SString& name, const char* debugName, int chain);

    SString filePath = "unbenannt.s";
    SString language;
    // 1 while the document has a writable file on disk (the file is not held open).
    int fileOpen = 0;
    SString schemaFile;
    int readOnly = 0;
    // The line ending the file had; new files get the line feed.
    SString lineEnd = "\n";
    // The file's state on disk when it was last read or written here.
    SString diskStamp;
};
