// The main window's files: opening by path or history entry, the open history, the title, and closing.
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SHistoryEntry.h"
#include "app/MainWnd.h"
#include "device/SGiveio.h"
#include "gui/SApplicationBasic.h"

namespace {

// The editor names its new documents "unbenannt." + extension, without a folder.
bool isUntitled(const SString& path)
{
    return path.isEmpty() || path.startsWith("unbenannt.");
}

SFileIni& userConfig()
{
    applicationBasic.openUserConfigFile();
    return applicationBasic.userConfig;
}

}  // namespace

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
    // The pages' file links open files too: while a build runs they are refused like "Öffnen".
    if (refuseWhileBuilding())
        return 0;
    leaveWelcomePage();
    if (!editor.save(0, 1))
        return 0;
    storeOpenHistory();
    SString path, state;
    SHistoryEntry::split(entry, path, state);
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
