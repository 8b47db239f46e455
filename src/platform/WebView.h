// The HTML view of a window: a web view hosted in the window's client, driven by scripts.
#pragma once

#include <memory>
#include <string>

#include "platform/Window.h"

namespace platform {

// What the owner makes of a navigation the page asks for.
enum class Navigation {
    Allow,
    Refuse,
    // An address the engine cannot show (a private link): it is let through to learn whether the
    // page's main frame asked for it; only then webPrivateLink follows, and the page stays.
    PrivateLink,
};

// What a web view reports to its owner, always on the user-interface thread.
class WebViewEvents {
public:
    virtual ~WebViewEvents() = default;
    // A navigation is about to start (a link, a script, a load). targetFrame is the frame name
    // the navigation names ("" for its own frame); byProgram: the owner's own loadUri or
    // loadHtml, not the page's doing. userGesture: the navigation came from the user's input or from
    // a script that handled it; the engine lets a frame of another origin navigate the page only so.
    virtual Navigation webBeforeNavigate(const std::string& uri, const std::string& targetFrame, bool byProgram,
                                         bool userGesture) = 0;
    // The main frame asked for a private link; reported from an idle callback, never inside the
    // engine's own signal.
    virtual void webPrivateLink(const std::string& uri) = 0;
    // The page asks for a new window; true drops the request before webBeforeNavigate.
    virtual bool webNewWindow(const std::string& uri) = 0;
    // The main frame has a new document; its scripts start from nothing.
    virtual void webCommitted(const std::string& uri) = 0;
    // The main frame's document and everything it loads has arrived.
    virtual void webFinished(const std::string& uri) = 0;
    // A load of the main frame failed; status is the network error's code.
    virtual void webFailed(const std::string& uri, int status) = 0;
    // A message that a script of the page posted (JSON text).
    virtual void webMessage(const std::string& json) = 0;
    // The view's own context menu is about to open; true lets it open.
    virtual bool webContextMenu() = 0;
    // The main frame starts or ends a load (also one that fails).
    virtual void webLoadStarted() = 0;
    virtual void webLoadEnded() = 0;
    // How far the load is, 0..100.
    virtual void webProgress(int percent) = 0;
    virtual void webTitle(const std::string& title) = 0;
    // The address of the link under the pointer, "" when it leaves the link.
    virtual void webStatusText(const std::string& text) = 0;
    virtual void webHistory(bool canGoBack, bool canGoForward) = 0;
    // The page's security after a commit: 0 not encrypted, 1 mixed content, 2 encrypted.
    virtual void webSecurity(int state) = 0;
    // A download starts; true cancels it.
    virtual bool webDownload(const std::string& uri) = 0;
    virtual void webFullScreen(bool on) = 0;
    // The page's script closes its window (window.close()).
    virtual void webClosing() = 0;
    // The page's script moves or sizes its window (moveTo, resizeTo, ...).
    virtual void webWindowGeometry(int x, int y, int width, int height) = 0;
};

// Every view of the program shares one web process (related views). The user script runs at the
// start of every document of the main frame; it posts messages with
// window.webkit.messageHandlers.kiv.postMessage(text).
class WebView {
public:
    WebView(HWND host, WebViewEvents& events, const std::string& userScript);
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;
    ~WebView();

    // The owner's loads. leaveFirst: the page shown may fight the load with navigations of its
    // own (a page from elsewhere); its scripts are stopped and a blank page replaces it, unseen
    // by the owner, before the load starts.
    void loadUri(const std::string& uri, bool leaveFirst = false);
    // Shows the HTML text as a document whose address is baseUri (relative links resolve there).
    void loadHtml(const std::string& html, const std::string& baseUri, bool leaveFirst = false);
    // Runs the script in the main frame and waits for its value as text, iterating only the GLib
    // context (no window messages are retrieved meanwhile). False on a script error or when
    // timeoutMs passes first; error then says why.
    bool evaluate(const std::string& script, std::string& value, std::string& error, int timeoutMs);
    // Runs the script without waiting for it.
    void run(const std::string& script);
    void focus();
    bool hasFocus() const;
    void goBack();
    void goForward();
    void reload();
    void stop();
    bool isLoading() const;
    // The address the engine shows, which changes as soon as a load starts.
    std::string uri() const;
    // The address of the document the main frame holds now.
    std::string committedUri() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace platform
