// The main window's editor commands, its keys and F1, and the help pages.
#include "KIV_SYSTEM/SFileSystem.h"
#include "app/MainWnd.h"
#include "gui/SResources.h"

namespace {

bool keyDown(int virtualKey)
{
    return GetKeyState(virtualKey) < 0;
}

}  // namespace

void MainWnd::onMenuUndo()
{
    leaveWelcomePage();
    editor.undo();
}

void MainWnd::onMenuCut()
{
    leaveWelcomePage();
    editor.sendMessage(WM_CUT, 0, 0);
}

void MainWnd::onMenuCopy()
{
    leaveWelcomePage();
    editor.sendMessage(WM_COPY, 0, 0);
}

void MainWnd::onMenuPaste()
{
    leaveWelcomePage();
    editor.sendMessage(WM_PASTE, 0, 0);
}

void MainWnd::onMenuSelectAll()
{
    leaveWelcomePage();
    editor.selectAll();
}

void MainWnd::onMenuFormatSource()
{
    editor.formatSource(0);
}

void MainWnd::onMenuSearch()
{
    if (getMode() == Mode::editor)
        editor.showSearchDialog(1);
}

void MainWnd::onMenuReplace()
{
    if (getMode() == Mode::editor)
        editor.showSearchDialog(0);
}

void MainWnd::onMenuBookmarkToggle()
{
    editor.bookmarkCommand(0, 1);
}

void MainWnd::onMenuBookmarkClearAll()
{
    editor.bookmarkCommand(1, 1);
}

void MainWnd::onMenuBookmarkPrevious()
{
    editor.bookmarkCommand(1, 0);
}

void MainWnd::onMenuBookmarkNext()
{
    editor.bookmarkCommand(0, 0);
}

void MainWnd::onButtonSave()
{
    if (refuseWhileBuilding())
        return;
    leaveWelcomePage();
    editor.save(0, 0);
    onChangeFile();
}

void MainWnd::onMenuSaveAs()
{
    if (refuseWhileBuilding())
        return;
    leaveWelcomePage();
    editor.save(1, 0);
    onChangeFile();
}

void MainWnd::onButtonPrint()
{
    if (!refuseWhileBuilding() && !welcomePage.shown)
        editor.printPreview();
}

void MainWnd::openHelp(const char* file)
{
    SFileSystem::run(globalResources.getFile(file), "", "", SW_SHOW);
}

void MainWnd::onButtonHelp()
{
    openHelp("pendrix_hilfe.html");
}

void MainWnd::onButtonLanguageHelp()
{
    openHelp(editor.getLanguage() == "c" ? "avr_c_hilfe.html" : "avr_asm_hilfe.html");
}

void MainWnd::onButtonBoardHelp()
{
    openHelp("avr_boards_hilfe.html");
}

int MainWnd::onKeyDown(int character, int, int virtualKey, int)
{
    bool control = keyDown(VK_CONTROL), shift = keyDown(VK_SHIFT);
    if (character == 27 && !control && !shift) {
        welcomePage.shown = 0;
        outputWindow.shown = 0;
        layoutPanes();
        return 1;
    }
    if (virtualKey == VK_F5 && !shift) {
        // A second request must not touch the running one's test switch.
        if (isBusy()) {
            onBuildBurn();
            return 1;
        }
        toolbar.checkButton(testButtonId, 0);
        if (!control)
            outputWindow.switchToTest = 1;
        onBuildBurn();
        return 1;
    }
    if (virtualKey == VK_F7 && !control && !shift) {
        onMenuTest();
        return 1;
    }
    // F1 is the help's key: WM_HELP brings it, whatever the modifiers.
    if (control && !shift && virtualKey != VK_F1) {
        if (virtualKey == 'N')
            onButtonNew();
        else if (virtualKey == 'S')
            onButtonSave();
        else if (virtualKey == 'O')
            onButtonOpen();
        return 1;
    }
    if (control && shift && (virtualKey == 'S' || virtualKey == 'O')) {
        if (virtualKey == 'S')
            onMenuSaveAs();
        else
            onButtonSettings();
        return 1;
    }
    return 0;
}

int MainWnd::onHelp(HELPINFO*)
{
    bool control = keyDown(VK_CONTROL), shift = keyDown(VK_SHIFT);
    if (control && !shift)
        onButtonLanguageHelp();
    else if (control || !shift)
        onButtonHelp();
    else
        onButtonBoardHelp();
    return 1;
}

// A page keeps the keys typed into it; the main window's command keys are taken before it sees
// them. The editor passes the keys it does not use up to the main window itself.
int MainWnd::translateAccelerator(HWND target, UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_KEYDOWN || target == handle || !IsChild(handle, target))
        return 0;
    if (editor.handle && (target == editor.handle || IsChild(editor.handle, target)))
        return 0;
    int key = static_cast<int>(wParam);
    bool control = keyDown(VK_CONTROL), shift = keyDown(VK_SHIFT);
    if (key == VK_F1)
        return onHelp(nullptr);
    bool command = (key == VK_ESCAPE && !control && !shift) || (key == VK_F5 && !shift) ||
                   (key == VK_F7 && !control && !shift) ||
                   (control && (key == 'S' || key == 'O' || (key == 'N' && !shift)));
    if (!command)
        return 0;
    return onKeyDown(key == VK_ESCAPE ? 27 : 0, 0, key, 1);
}
