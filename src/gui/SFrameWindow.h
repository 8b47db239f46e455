// The top-level window of the framework: status bar and scroll bars around the client area, the
// stored position, message maps, reflection of colour and owner-draw messages to the controls,
// dragging by the client area and the entry to the run-time layouter, also through the badge.
#pragma once

#include "gui/SCoolbar.h"
#include "gui/SImageControl.h"
#include "gui/SMenubar.h"
#include "gui/SScrollBar.h"
#include "gui/SStatusBar.h"
#include "gui/SWindow.h"

class SFrameWindow : public SWindow {
public:
    SFrameWindow();
    const char* className() const override { return "SFrameWindow"; }
    ~SFrameWindow() override;

    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    void onMouseMove(int keys, int x, int y) override;
    int onClose() override;
    void onPreCreateWindow() override;
    // NM_CLICK, NM_RCLICK and NM_DBLCLK on the status bar; the low 8 bits answer the message.
    virtual int onStatusBarClick(int part);
    virtual int onStatusBarRClick(int part);
    virtual int onStatusBarDblClk(int part);

    int createStatusBar();
    // The tool bar as a band of the coolbar (made when missing); 1 when made, 0 when it existed.
    int createToolbar(int large);
    // The menu bar as a band of the coolbar; lays the bars out. 1 when made, 0 when it existed.
    int createMenubar();
    int createScrollBars(int horizontal, int vertical);
    void layoutBars();
    void startPositioning();
    void endPositioning();
    // The badge's command: its menu while the layouter is allowed.
    void onBadgeClick();
    // Calls every message-map entry matching the message.
    void callMessageMap(UINT message, WPARAM wParam, LPARAM lParam);

    SString bigIconName = "app_big.ico";
    SString smallIconName = "app_smal.ico";
    int savePosition = 0;
    int frameFlags = 0;
    SImageControl badge;
    int showBadge = 1;
    HICON smallIcon = nullptr;
    HICON bigIcon = nullptr;
    SScrollBar hScrollBar;
    SScrollBar vScrollBar;
    SStatusBar statusBar;
    SToolbar toolbar;
    SCoolbar coolbar;
    SMenubar menubar;

private:
    void createCoolbar();
    void saveWindowPosition();
    void resized();
    void createBadge();
    HICON loadIcon(const SString& name, HICON previous);
};
