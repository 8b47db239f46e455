// Events of the browser for the pages: navigations, loads, titles, progress, windows and downloads.
#pragma once

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SVariant.h"
#include "html/SDispatch.h"

// One handler per event, in alphabetical order; pages override the ones they need. Flags are -1
// for true and 0 for false; a non-zero answer of an int handler cancels what the event announces.
// frame: the page's window for the main frame, a null handle for a frame inside the page.
//
// Where each event comes from; "-" marks events that the web engine does not have, whose handlers
// are never called:
//
// | handler                       | raised by                                                        |
// |-------------------------------|------------------------------------------------------------------|
// | onBeforeNavigate2             | every navigation the view is asked for (policy decision); a      |
// |                               | private link only when the page's main frame asked for it        |
// | onClientToHostWindow          | -  (the program opens no windows for pages)                      |
// | onCommandStateChange          | the history changes: command 2 back, 1 forward, with enable      |
// | onDocumentComplete            | the main frame finished loading; a frame of the page, loaded     |
// | onDownloadBegin               | the main frame starts a load                                     |
// | onDownloadComplete            | the main frame's load ends, also when it failed                  |
// | onFileDownload                | a download starts; a non-zero answer cancels it                  |
// | onFullScreen                  | the page enters or leaves full screen                            |
// | onMenuBar                     | -  (a property of windows opened by script)                      |
// | onNavigateComplete2           | the main frame holds a new document                              |
// | onNavigateError               | a load of the main frame failed                                  |
// | onNewWindow2                  | the page asks for a new window; a non-zero answer drops it       |
// | onNewWindow3                  | -                                                                |
// | onPrintTemplateInstantiation  | -                                                                |
// | onPrintTemplateTeardown       | -                                                                |
// | onPrivacyImpactedStateChange  | -  (no privacy report)                                           |
// | onProgressChange              | the estimated progress of a load, out of 100                     |
// | onPropertyChange              | -  (no properties put on the browser)                            |
// | onQuit                        | -  (no browser application that quits)                           |
// | onSetSecureLockIcon           | each new document (0 not encrypted, 2 encrypted), 1 when it      |
// |                               | loads content that is not encrypted                              |
// | onStatusBar                   | -  (a property of windows opened by script)                      |
// | onStatusTextChange            | the pointer enters a link (its address) or leaves it ("")        |
// | onTheaterMode                 | -                                                                |
// | onTitleChange                 | the document's title changes                                     |
// | onToolBar                     | -  (a property of windows opened by script)                      |
// | onVisible                     | -                                                                |
// | onWindowClosing               | the page's script closes its window; nothing closes either way   |
// | onWindowSetHeight, ...Left,   | the page's script moves or sizes its window (moveTo, resizeTo);  |
// | ...Top, ...Width              | each handler when its value changed; nothing moves               |
// | onWindowSetResizable          | -  (a property of windows opened by script)                      |
class SWebBrowserEvents2 {
public:
    virtual ~SWebBrowserEvents2() = default;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SWebBrowserEvents2"; }

    // Before every navigation, private links included; non-zero cancels it.
    virtual int onBeforeNavigate2(const SDispatch& frame, const SString& url, const SString& targetFrame,
                                  const SVariant& postData, const SString& headers);
    virtual void onClientToHostWindow(long*, long*) {}
    virtual void onCommandStateChange(long, int) {}
    // A document (the page or one of its frames) has loaded.
    virtual void onDocumentComplete(const SDispatch&, const SString&) {}
    virtual void onDownloadBegin() {}
    virtual void onDownloadComplete() {}
    virtual int onFileDownload(int) { return 0; }
    virtual void onFullScreen(int) {}
    virtual void onMenuBar(int) {}
    virtual void onNavigateComplete2(const SDispatch&, const SString&) {}
    // statusCode: the network error's code; non-zero return is kept for the platform's cancel.
    virtual int onNavigateError(const SDispatch&, const SString&, const SString&, int) { return 0; }
    virtual int onNewWindow2(SDispatch*) { return 0; }
    virtual int onNewWindow3(SDispatch*, unsigned long, const SString&, const SString&) { return 0; }
    virtual void onPrintTemplateInstantiation(const SDispatch&) {}
    virtual void onPrintTemplateTeardown(const SDispatch&) {}
    virtual void onPrivacyImpactedStateChange(int) {}
    virtual void onProgressChange(long, long) {}
    virtual void onPropertyChange(const SString&) {}
    virtual void onQuit() {}
    virtual void onSetSecureLockIcon(long) {}
    virtual void onStatusBar(int) {}
    virtual void onStatusTextChange(const SString&) {}
    virtual void onTheaterMode(int) {}
    virtual void onTitleChange(const SString&) {}
    virtual void onToolBar(int) {}
    virtual void onVisible(int) {}
    virtual int onWindowClosing(int) { return 0; }
    virtual void onWindowSetHeight(long) {}
    virtual void onWindowSetLeft(long) {}
    virtual void onWindowSetResizable(int) {}
    virtual void onWindowSetTop(long) {}
    virtual void onWindowSetWidth(long) {}
};
