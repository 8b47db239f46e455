// The HTML view of a window: a web view hosted in the window's client, driven by scripts.
#pragma once

#include <memory>
#include <string>

#include "platform/Window.h"

namespace platform {

// What a web view reports to its owner, always on the user-interface thread.
class WebViewEvents {
public:
    virtual ~WebViewEvents() = default;
    // A navigation is about to start (a link, a script, a load); true ignores it. targetFrame is
    // the frame name the navigation names ("" for its own frame); byProgram: the owner's own
    // loadUri or loadHtml, not the page's doing.
    virtual bool webBeforeNavigate(const std::string& uri, const std::string& targetFrame, bool byProgram) = 0;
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
};

// Every view of the program shares one web process (related views). The user script runs at the
// start of every document of every frame; it posts messages with
// window.webkit.messageHandlers.kiv.postMessage(text).
class WebView {
public:
    WebView(HWND host, WebViewEvents& events, const std::string& userScript);
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;
    ~WebView();

    void loadUri(const std::string& uri);
    // Shows the HTML text as a document whose address is baseUri (relative links resolve there).
    void loadHtml(const std::string& html, const std::string& baseUri);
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
    std::string uri() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace platform
