// Events of the browser for the pages: navigations, loads and their failures.
#pragma once

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SVariant.h"
#include "html/SDispatch.h"

// frame: the page's window for the main frame, a null handle for a frame inside the page.
class SWebBrowserEvents2 {
public:
    virtual ~SWebBrowserEvents2() = default;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SWebBrowserEvents2"; }

    // Before every navigation, private links included; non-zero cancels it.
    virtual int onBeforeNavigate2(const SDispatch& frame, const SString& url, const SString& targetFrame,
                                  const SVariant& postData, const SString& headers);
    // A document (the page or one of its frames) has loaded.
    virtual void onDocumentComplete(const SDispatch&, const SString&) {}
    virtual void onNavigateComplete2(const SDispatch&, const SString&) {}
    // statusCode: the network error's code; non-zero return is kept for the platform's cancel.
    virtual int onNavigateError(const SDispatch&, const SString&, const SString&, int) { return 0; }
};
