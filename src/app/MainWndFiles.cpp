// The main window's files: opening by path or history entry, the open history, the title, and closing.
#include <cstring>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "app/MainWnd.h"
#include "device/SGiveio.h"
#include "gui/SApplicationBasic.h"

namespace {

// The editor names its new documents "unbenannt." + extension, without a folder.
bool isUntitled(const SString& path)
{
    return path.isEmpty() || path.startsWith("unbenannt.");
}

// The characters of an editor state: numbers, ";" after each, "," and "'" between bookmarks.
bool isEditorState(const SString& text)
{
    for (int i = 0; i < text.getLength(); ++i)
        if (!std::strchr("0123456789-;,'", text.getAt(i)))
            return false;
    return true;
}

SFileIni& userConfig()
{
    applicationBasic.openUserConfigFile();
    return applicationBasic.userConfig;
}

}  // namespace

void MainWnd::splitHistoryEntry(const SString& entry, SString& path, SString& state)
{
    // A path may hold "=" itself: only a last "=" followed by an editor state ends it.
    int equals = entry.findReverse('=');
    if (equals >= 0 && isEditorState(entry.mid(equals + 1))) {
        path = entry.left(equals);
        state = entry.mid(equals + 1);
    } else {
        path = entry;
        state = "";
    }
}

void MainWnd::storeOpenHistory()
{
    SString path = editor.getFilePath();
    if (!isUntitled(path))
        userConfig().addToList("openHistory", path + "=" + editor.getCursorState());
    userConfig().save();
}

void MainWnd::onChangeFile()
{
    const SString& path = editor.getFilePath();
    debug.print("MainWnd::onChangeFile(..) " + path);
    if (!isUntitled(path))
        userConfig().addToList("openHistory", path + "=" + editor.getCursorState());
    userConfig().save();
    setWindowText(SFileSystem::getFileName(path) + " - Telbo Pendrix [" + path + "]");
    // Before its page has loaded the pane has nothing to rebuild; its first load lists both.
    if (assistant.getFinishedLoads() > 0) {
        assistant.initCurrentDirectory();
        assistant.initHistory();
    }
    outputWindow.view.converter.init("output_avr_" + editor.getLanguage() + ".ini");
}

int MainWnd::openFileByPath(const SString& entry)
{
    leaveWelcomePage();
    if (!editor.save(0, 1))
        return 0;
    storeOpenHistory();
    SString path, state;
    splitHistoryEntry(entry, path, state);
    if (!editor.openFile(path))
        return 0;
    editor.setCursorState(state);
    onChangeFile();
    return 1;
}

void MainWnd::onButtonOpen()
{
    openFileByPath("");
}

void MainWnd::insertTemplate(const SString& templateFile, const SString& templateName)
{
    editor.insertTemplate(templateFile, templateName);
}

int MainWnd::onClose()
{
    // A running job pumps the message queue: the window must outlive it. A search is ended, and
    // the tick closes the window once the search has returned.
    if (worker.cancelSearch()) {
        closeAfterSearch = 1;
        return 0;
    }
    if (isBusy()) {
        messageBox("Das Programm kann erst geschlossen werden, wenn der laufende Vorgang beendet ist.",
                   "Bitte warten", MB_ICONINFORMATION);
        return 0;
    }
    if (editor.isCreated() && !editor.save(0, 1))
        return 0;
    SFrameWindow::onClose();
    storeOpenHistory();
    // A pane that never read its tree state has none to store: the stored one stays.
    if (assistant.treeState.getCount() > 0)
        userConfig().writeSection("assiTreeState", assistant.treeState);
    assistant.saveState();
    userConfig().save();
    worker.exit();
    SGiveio giveio;
    if (giveio.isActive())
        giveio.stop();
    return 1;
}
