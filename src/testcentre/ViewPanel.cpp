// The view pages' common part: construction, controls, layout, highlight text and the settings dialog.
#include "testcentre/ViewPanel.h"

#include "DATA_DISPLAY/Display.h"
#include "gui/SApplicationBasic.h"

namespace {

constexpr int editChange = 0x300;  // EN_CHANGE

}  // namespace

ViewPanel::ViewPanel(Display& shown) : view(shown)
{
    showBadge = 0;
    anchor.flags = ANCHOR_EDGES;
}

void ViewPanel::addHandler(int controlId, int code, void (ViewPanel::*member)())
{
    messageMap.add(
        new SMessageMapEntry{WM_COMMAND, controlId, code, this, static_cast<void (SWindow::*)()>(member)});
}

void ViewPanel::createHighlightEdit()
{
    const SSize client = getClientSize();
    highlightEdit.createCtrl(this, "", 85, client.height - 25, client.width - 315, 20, 0);
}

void ViewPanel::onInitWindow()
{
    prepareView();
    const SSize client = getClientSize();
    view.createCtrl(this, "", 0, 0, client.width, client.height - 30, 0);
    createHighlightEdit();
    highlightEdit.addToolTip(highlightTip(), "", 0, 200, 1);
    highlightEdit.addLabel("Hervorheben", -80, 3, -1, 20);
    addHandler(highlightEdit.getId(), editChange, &ViewPanel::onHighlightChanged);
    settingsButton.createCtrl(this, "Anpassen ...", 0, client.height - 25, 110, CTRL_KEEP_SIZE, 0);
    settingsButton.addToolTip("Legen Sie hier die Darstellungsoptionen fest.", "", 0, 200, 1);
    addHandler(settingsButton.getId(), 0, &ViewPanel::onSettings);
    createMoreControls();
    applicationBasic.openUserConfigFile();
    readSettings(applicationBasic.userConfig);
}

void ViewPanel::layout(int width, int height)
{
    view.setWindowRect(0, 0, width, height - 30, 1);
    SRect edit = highlightEdit.getWindowRect(0);
    highlightEdit.setWindowRect(85, height - 25, edit.width, edit.height, 1);
    SRect button = settingsButton.getWindowRect(0);
    settingsButton.setWindowRect(width - button.width, height - 25, button.width, button.height, 1);
}

void ViewPanel::onSize(int type, int width, int height)
{
    SFrameWindow::onSize(type, width, height);
    if (view.isCreated())
        layout(width, height);
}

void ViewPanel::onShow()
{
    if (!view.isCreated())
        return;
    const SSize client = getClientSize();
    layout(client.width, client.height);
}

void ViewPanel::onHighlightChanged()
{
    if (!(getStyle() & WS_VISIBLE))
        return;
    view.settings.highlightText = highlightEdit.getWindowText();
    view.updateHighlights();
    view.invalidate();
}

void ViewPanel::onSettings()
{
    runSettingsDialog();
}
