// The IDE's source editor: the editor control with a file, its language plug-in and schema, title and line links.
#pragma once

#include "KIV_COLOREDIT/SColorEdit.h"

class SFileIni;

// The private message of a link from the tool output pane: lParam is "file:line".
constexpr UINT AVR_EDITOR_GO_TO_LINE = 17584;

// A document is untitled (no folder in its path), open writable, or open read-only. Saving
// replaces the file through a new file beside it, so a failed save leaves it as it was.
class AvrEditor : public SColorEdit {
public:
    AvrEditor();
    ~AvrEditor() override;
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "AvrEditor"; }
    void onInitWindow() override;
    void onPreCreateWindow() override;
    virtual void goToLine(const char* link);

    // 1 when a file was opened or a new document started ("<new>", "<new>c", "<new>bas").
    int openFile(const SString& path);
    // 0 when the user cancelled or the file could not be written; else 1.
    int save(int saveAs, int askFirst);
    void insertTemplate(const SString& templateFile, const SString& templateName);
    // The print preview with the file's name and the page counter in the footer.
    void printPreview();
    using SColorEdit::printPreview;
    static SString languageOfFile(const SString& path);
    void loadLanguageScheme();
    void updateTitle();

    const SString& getFilePath() const { return filePath; }
    const SString& getLanguage() const { return language; }
    const SString& getSchemaFile() const { return schemaFile; }
    int isReadOnly() const { return readOnly; }

private:
    void installLanguage(SceLanguage* plugin);
    // One empty line.
    int isEmptyDocument();
    // The save dialog with the filter and default extension of the current path's kind; 1 when a
    // name was chosen, which becomes the file path.
    int askSaveName();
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
};
