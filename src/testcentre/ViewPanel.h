// A page of the test window's tab window: one data view with its highlight field and its settings button under it.
#pragma once

#include "gui/SButton.h"
#include "gui/SEdit.h"
#include "gui/SFrameWindow.h"

class Display;
class SFileIni;

// The page grows and shrinks with the tab window. Its controls are made at its first size or
// show message; its view's settings are read from the user configuration then, and afterwards
// changed only by the settings dialog.
class ViewPanel : public SFrameWindow {
public:
    explicit ViewPanel(Display& view);
    const char* className() const override { return "ViewPanel"; }
    ~ViewPanel() override = default;
    void onInitWindow() override;
    void onSize(int type, int width, int height) override;
    void onShow() override;

    // Only while the page is shown: the edit's text becomes the view's highlight text.
    void onHighlightChanged();
    // Runs the view's settings dialog over the page.
    void onSettings();

    SEdit highlightEdit;
    SButton settingsButton;

protected:
    // Before the controls are made.
    virtual void prepareView() {}
    virtual void createHighlightEdit();
    virtual void createMoreControls() {}
    virtual const char* highlightTip() const = 0;
    virtual void readSettings(SFileIni& configuration) = 0;
    virtual void runSettingsDialog() = 0;
    // View at the top, edit and button in the row under it.
    virtual void layout(int width, int height);

    void addHandler(int controlId, int code, void (ViewPanel::*member)());
    // The view's settings dialog, titled title, run over the page, which stays enabled underneath.
    template <typename Dialog, typename View>
    void runDialog(View& shown, const char* dialogTitle)
    {
        Dialog dialog;
        dialog.view = &shown;
        dialog.title = dialogTitle;
        dialog.create(this);
        dialog.showModal(0);
    }

    Display& view;
};
