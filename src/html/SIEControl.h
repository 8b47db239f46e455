// The HTML view as a child control: a web view in a framework window, base of every HTML page.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "gui/SWindow.h"
#include "html/DomRegistry.h"
#include "html/SDocumentEvents2.h"
#include "html/SHtmlDocument2.h"
#include "html/SWebBrowserEvents2.h"
#include "platform/WebView.h"

// A private link posted to its page: onPostedLink runs from the message queue.
constexpr UINT KIVM_POSTED_LINK = 0x44B0;

class SIEControl : public SWindow, public SWebBrowserEvents2, public SDocumentEvents2, private platform::WebViewEvents {
public:
    SIEControl();
    ~SIEControl() override;

    // Makes the control's window in the parent at its designed rectangle and the view in it; 1.
    int createWindow(SWindow* parent) override;
    // The web engine is part of the program: always 1.
    int isBrowserUsable() { return 1; }
    void createBrowser(SWindow* parent);
    void navigate(const SString& url);
    // Shows the HTML text as a document at baseUrl, so that its relative addresses resolve there.
    void showHtml(const SString& html, const SString& baseUrl);
    // Loads that have ended (completed or failed) since the view was made.
    int getFinishedLoads() const { return finishedLoads; }
    // Waits, iterating the GLib context only, until count loads have ended; false after timeoutMs.
    bool waitForLoads(int count, int timeoutMs);
    // The document shown now; empty before the view exists.
    SHtmlDocument2* getDocument();
    void sendJS(const SString& code);
    // Runs the script in the page without waiting for it to end; the page runs scripts in the
    // order they were sent or posted. Before the view's first document it waits for that. False
    // when there is no document to run it in.
    bool postJS(const SString& code);
    // Runs onPostedLink(url) from the message queue, after the engine's navigation callback has
    // returned: a link's work may then show boxes, pump messages and load this view again.
    void postLink(const SString& url);
    virtual void onPostedLink(const SString&) {}
    void focusDocument();
    int translateAccelerator(HWND target, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    using SWindow::onContextMenu;
    // The context-menu filter: the view's own menu only over text fields.
    virtual int onContextMenu(SHtmlEventObj* event);
    int oncontextmenu(SHtmlEventObj* event) override { return onContextMenu(event); }
    void destroyBrowser();

    HRESULT goBack();
    HRESULT goForward();
    HRESULT goHome();
    HRESULT goSearch();
    HRESULT refresh();
    HRESULT stop();
    int setValue(const SString& id, const SString& value);
    SString getValue(const SString& id);
    int updateElement(const SString& id, const SString& html);
    int insertHtmlById(const SString& id, const SString& html, const SString& where);

    const char* getClassName() const override { return className(); }
    const char* className() const override { return "SIEControl"; }

    int contextMenuFilter = 1;

protected:
    platform::WebView* getView() const { return view.get(); }
    DomRegistry* getRegistry() const { return registry.get(); }

private:
    platform::Navigation webBeforeNavigate(const std::string& uri, const std::string& targetFrame, bool byProgram,
                                           bool userGesture) override;
    void webPrivateLink(const std::string& uri) override;
    bool webNewWindow(const std::string& uri) override;
    void webCommitted(const std::string& uri) override;
    void webFinished(const std::string& uri) override;
    void webFailed(const std::string& uri, int status) override;
    void webMessage(const std::string& text) override;
    bool webContextMenu() override;
    void webLoadStarted() override { onDownloadBegin(); }
    void webLoadEnded() override { onDownloadComplete(); }
    void webProgress(int percent) override { onProgressChange(percent, 100); }
    void webTitle(const std::string& title) override;
    void webStatusText(const std::string& text) override;
    void webHistory(bool canGoBack, bool canGoForward) override;
    void webSecurity(int state) override { onSetSecureLockIcon(state); }
    bool webDownload(const std::string& uri) override;
    void webFullScreen(bool on) override { onFullScreen(on ? -1 : 0); }
    void webClosing() override { onWindowClosing(0); }
    void webWindowGeometry(int x, int y, int width, int height) override;
    // The document shown is one of the program's own (a local file or a blank page).
    bool showsOwnPage() const;
    // Runs the handler now, or, while another handler runs (an event or a private link arrives
    // during its synchronous calls), after that one and those before it have returned. A handler
    // may delete the control: nothing of it is touched then.
    void deliver(std::function<void()> handler);
    int forValueElement(const SString& id, const char* operation, SString& value, bool write);
    // E_FAIL before the view exists; else does the action on the view and gives S_OK.
    HRESULT onView(void (platform::WebView::*action)());

    std::unique_ptr<platform::WebView> view;
    std::shared_ptr<DomRegistry> registry;
    SHtmlDocument2 document;
    bool loadFailed = false;
    int finishedLoads = 0;
    std::deque<SString> postedLinks;
    // The key the program gave the document shown; only messages that carry it are the document's.
    std::string messageKey;
    // The page's last report: the user's last input went into one of its frames.
    bool inputInFrame = false;
    // Page events and private links wait here while a handler runs, so that one handler never
    // runs inside another.
    std::deque<std::function<void()>> deliveries;
    bool delivering = false;
    std::shared_ptr<char> lifetime = std::make_shared<char>();  // its weak copies see the control go
    long windowGeometry[4] = {};  // left, top, width, height as the page last set them
};
