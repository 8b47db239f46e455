// The main window's modes: which page or pane is shown where, the tool buttons per mode, and the page commands.
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SNumList.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "app/MainWnd.h"
#include "gui/SResources.h"

namespace {

constexpr int stripHeight = 35;
constexpr int assistantWidth = 210;

SString resourceUrl(const char* name)
{
    return SFileSystem::getFileUrl(globalResources.getFile(name));
}

}  // namespace

MainWnd::Mode MainWnd::getMode()
{
    if (codeWizard.shown)
        return Mode::codeWizard;
    if (welcomePage.shown)
        return Mode::welcome;
    if (settingsPage.shown)
        return Mode::settings;
    if (fusePage.shown)
        return Mode::fuse;
    if (isTestButtonChecked())
        return Mode::test;
    return Mode::editor;
}

int MainWnd::isTestButtonChecked()
{
    int state = toolbar.getButtonState(testButtonId);
    return state != -1 && (state & TBSTATE_CHECKED) ? 1 : 0;
}

void MainWnd::placePage(SWindow& page, int show, const SRect& work)
{
    if (!show) {
        page.hide();
        return;
    }
    page.setWindowRect(work.x, work.y, work.width, work.height - stripHeight, 1);
    page.show(SW_RESTORE);
}

void MainWnd::layoutPanes()
{
    SRect bar = coolbar.getWindowRect(0);
    SRect work = getClientRect();
    work.y = bar.y + bar.height;
    work.height -= bar.height;

    Mode mode = getMode();
    bool editorMode = mode == Mode::editor;
    bool split = editorMode && outputWindow.shown;

    placePage(welcomePage, mode == Mode::welcome, work);
    if (mode == Mode::welcome)
        welcomePage.focusDocument();
    placePage(fusePage, mode == Mode::fuse, work);
    if (mode == Mode::fuse)
        fusePage.focusDocument();
    if (mode == Mode::codeWizard && !codeWizard.isCreated()) {
        codeWizard.designedRect = assistant.designedRect;
        codeWizard.createWindow(this);
    }
    placePage(codeWizard, mode == Mode::codeWizard, work);
    if (mode == Mode::codeWizard)
        codeWizard.focusDocument();
    placePage(settingsPage, mode == Mode::settings, work);
    if (mode == Mode::settings)
        settingsPage.focusDocument();

    iconStrip.setWindowRect(work.x, bar.height + work.height - stripHeight, editorMode ? assistantWidth : work.width,
                            stripHeight, 1);

    if (editorMode) {
        showAssistant();
        assistant.setWindowRect(work.x, work.y, assistantWidth, work.height - stripHeight, 1);
        assistant.show(SW_RESTORE);
    } else {
        assistant.hide();
    }

    if (mode == Mode::test && !testPage.isCreated())
        testPage.createWindow(this);
    placePage(testPage, mode == Mode::test, work);
    if (mode == Mode::test)
        testPage.setFocus();

    if (editorMode) {
        if (!editor.isCreated())
            editor.createCtrl(this, "", editor.designedRect, 0);
        SRect column(work.x + assistantWidth, work.y, work.width - assistantWidth, work.height, 0);
        if (split) {
            SNumList heights;
            heights.parseSizes(column.height, "*,200");
            editor.setWindowRect(column.x, column.y, column.width, heights[0], 1);
            outputWindow.setWindowRect(column.x, column.y + heights[0], column.width, heights[1], 1);
            outputWindow.show(SW_RESTORE);
        } else {
            editor.setWindowRect(column.x, column.y, column.width, column.height, 1);
        }
        editor.show(SW_RESTORE);
        editor.setFocus();
    } else {
        editor.hide();
    }
    if (!split)
        outputWindow.hide();

    // A layout during a build keeps the bar greyed.
    setToolbarMode(building ? "busy" : modeText(mode));
}

const char* MainWnd::modeText(Mode mode)
{
    static const char* const texts[] = {"", "welcome", "options", "fuse", "test", "editor"};
    return texts[static_cast<int>(mode)];
}

void MainWnd::setToolbarMode(const SString& mode)
{
    // Per mode the state of 8001-8006 and 8008-8010: 'o' on, '-' off, ' ' unchanged.
    static const struct {
        const char* mode;
        const char* states;
    } table[] = {
        {"welcome", "oo---- o--"},
        {"editor", "oooooo ooo"},
        {"options", "------  - "},
        {"test", "-----   --"},
        {"fuse", "------   -"},
        {"busy", "------ ---"},
    };
    const char* states = "oooooo ooo";
    for (const auto& row : table)
        if (mode == row.mode) {
            states = row.states;
            break;
        }
    for (int i = 0; i < 10; ++i) {
        if (states[i] == ' ')
            continue;
        toolbar.setButtonState(ID_BUTTON_NEW + i, states[i] == 'o' ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE);
    }
}

void MainWnd::leaveWelcomePage()
{
    if (!welcomePage.shown)
        return;
    welcomePage.shown = 0;
    layoutPanes();
}

void MainWnd::showAssistant()
{
    if (assistant.isCreated())
        return;
    assistant.createWindow(this);
    // Made from the welcome page's first load, it waits hidden for the editor.
    if (getMode() != Mode::editor)
        assistant.hide();
    assistant.navigate(resourceUrl("assi.htm"));
}

void MainWnd::focusEditor()
{
    // A hidden editor is no place for keys: the page shown keeps them.
    if (editor.isCreated() && IsWindowVisible(editor.handle))
        editor.setFocus();
}

void MainWnd::onSize(int type, int width, int height)
{
    SDialog::onSize(type, width, height);
    if (coolbar.handle)
        layoutPanes();
}

void MainWnd::onButtonNew()
{
    if (refuseWhileBuilding() || !editor.save(0, 1))
        return;
    // An untitled empty document, so that the next save asks for a name instead of writing the
    // new text over the file that was open.
    if (editor.isCreated())
        editor.openFile("<new>");
    welcomePage.navigate(resourceUrl("datei_neu.htm"));
    welcomePage.shown = 1;
    layoutPanes();
}

void MainWnd::onMenuAbout()
{
    welcomePage.navigate(resourceUrl("about.htm"));
    welcomePage.shown = 1;
    layoutPanes();
}

void MainWnd::onButtonSettings()
{
    if (refuseWhileBuilding())
        return;
    avrMcuXml.init();
    int state = toolbar.getButtonState(settingsButtonId);
    if (state != -1 && (state & TBSTATE_CHECKED)) {
        leaveWelcomePage();
        settingsPage.navigate(resourceUrl("options.htm"));
        settingsPage.shown = 1;
        fusePage.shown = 0;
    } else {
        settingsPage.shown = 0;
    }
    layoutPanes();
}

void MainWnd::onButtonFuse()
{
    if (refuseWhileBuilding())
        return;
    avrMcuXml.init();
    int state = toolbar.getButtonState(fuseButtonId);
    if (state != -1 && (state & TBSTATE_CHECKED)) {
        leaveWelcomePage();
        fusePage.navigate(resourceUrl("fusenlock.htm"));
        fusePage.shown = 1;
        settingsPage.shown = 0;
    } else {
        fusePage.shown = 0;
    }
    fusePage.init();
    clearOutput();
    layoutPanes();
}

// The check buttons are refused before their state changes: page and button stay as they are.
void MainWnd::onMenuSettings()
{
    if (refuseWhileBuilding())
        return;
    toolbar.checkButton(fuseButtonId, 0);
    toolbar.checkButton(settingsButtonId, 1);
}

void MainWnd::onMenuFuse()
{
    if (refuseWhileBuilding())
        return;
    toolbar.checkButton(settingsButtonId, 0);
    toolbar.checkButton(fuseButtonId, 1);
}

// The button's command reads the check state the button has; the menu entry has none of its own.
void MainWnd::onMenuTest()
{
    if (refuseWhileBuilding())
        return;
    toolbar.checkButton(testButtonId, -1);
}

void MainWnd::onButtonTest()
{
    leaveWelcomePage();
    if (!testPage.isCreated())
        testPage.createWindow(this);
    if (!isTestButtonChecked())
        outputWindow.shown = 0;
    layoutPanes();
}

void MainWnd::onButtonExit()
{
    if (refuseWhileBuilding())
        return;
    if (isTestButtonChecked()) {
        toolbar.checkButton(testButtonId, 0);
    } else if (codeWizard.shown) {
        codeWizard.shown = 0;
        layoutPanes();
    } else if (fusePage.shown) {
        fusePage.shown = 0;
        layoutPanes();
    } else if (settingsPage.shown) {
        settingsPage.shown = 0;
        layoutPanes();
    } else {
        close();
    }
}
