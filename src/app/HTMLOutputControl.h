// The output pane's HTML view: runs a build tool and appends its converted output to the page.
#pragma once

#include "KIV_CONSOLE/SConsolenRunlist.h"
#include "KIV_UTIL/SStringList.h"
#include "app/HTMLOutputConverter.h"
#include "html/SIEControl.h"

// Posted to the control itself: follow the "tumo:" links clicked meanwhile.
constexpr UINT OUTPUT_FOLLOW_LINK = 17586;

// The page is the blank document, written with document.write and left open, so that it keeps
// growing (and its scripts run as they arrive) until it is cleared; the first text of a fresh
// document is the style page. Everything runs on the user-interface thread: while runTool waits,
// it pumps the message queue, so the run list's 200 ms poll, clicks and links are handled inside.
class HTMLOutputControl : public SIEControl, public SConsolenRunlist {
public:
    HTMLOutputControl();
    ~HTMLOutputControl() override;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "HTMLOutputControl"; }

    // Runs the program to its end and shows its output; 1 when it was started, 0 when it could
    // not be (getLastError says why). The exit code stays in the run list for the caller.
    virtual int runTool(const SString& program, const SString& arguments, const SString& directory);
    // Into the page, the style page first when the page is fresh; 1 when handed to the page,
    // which runs it after everything written before.
    int write(const SString& html);
    int writeln(const SString& html);
    // Writes an anchor with the next number and a script that scrolls it into view.
    void scrollToEnd();
    // Empties the page; the next write starts it again with the style page.
    void clearPage();
    int initHtmlOutputWindow();
    // Ends the running tool (its step then fails) and empties the queue.
    int cancelRun();

    void onOutput() override;
    void onEntryStarted(const SString& title, const SString& program) override;
    void onListFinished() override;
    int onBeforeNavigate2(const SDispatch& frame, const SString& url, const SString& targetFrame,
                          const SVariant& postData, const SString& headers) override;
    void onDocumentComplete(const SDispatch& frame, const SString& url) override;
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;

    HTMLOutputConverter converter;
    SString stylePage = "output_style.htm";

private:
    int writeText(const SString& html, bool line);
    int writeToPage(const SString& html);
    void followLinks();

    int anchorCounter = 0;
    int resetPending = 1;
    // Link texts clicked and not yet handed on: the policy callback of the view must not run them.
    SStringList pendingLinks;
};
