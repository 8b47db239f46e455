// The output pane below the editor: the HTML view under a bar with "Abbrechen" and "X".
#pragma once

#include "KIV_EVENT/SEventHandler.h"
#include "app/HTMLOutputControl.h"
#include "gui/SButton.h"
#include "gui/SFrameWindow.h"

// A child of the main window. On the output manager's bus it shows every text event (20000 /
// 30000) and lets the event go on to the handlers after it. User-interface thread only.
class HTMLOutputWindow : public SFrameWindow, public SEventHandler {
public:
    HTMLOutputWindow();
    ~HTMLOutputWindow() override;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "HTMLOutputWindow"; }

    void onPreCreateWindow() override;
    void onInitWindow() override;
    void onSize(int type, int width, int height) override;
    int onEvent(SEvent* event) override;

    void clearOutput();
    void hideCancelButton();
    void showCancelButton();
    // Sends message 17584 with the link text (file name, ":", line) to the notify window.
    void notifyLink(const SString& text);
    // The bar 20 pixels high, the close button flush right, the view below.
    void layoutControls();
    void onCancelClicked();
    void onCloseClicked();

    HTMLOutputControl view;
    // 1 while the main window is to show the pane.
    int shown = 0;
    // The main window's: switch to the test centre after a build started with F5.
    int switchToTest = 0;
    SWindow* notifyWindow = nullptr;
    SButton cancelButton;
    SButton closeButton;
};
