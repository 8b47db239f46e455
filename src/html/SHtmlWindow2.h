// Wrapper of the page's window: scripts, focus and the current event.
#pragma once

#include "html/SDomWrapper.h"

class SHTMLWindow2Impl : public SDomWrapper {
public:
    SHTMLWindow2Impl() : SDomWrapper('w') {}

    bool get_document(SDispatch* document) { return getObject("document", document); }
    bool get_event(SDispatch* event);
    bool put_status(const SString& text) { return putText("status", text); }
    bool get_status(SString& text) { return getText("status", text); }
    bool put_name(const SString& name) { return putText("name", name); }
    bool get_name(SString& name) { return getText("name", name); }
    bool alert(const SString& text) { return invoke("alert", DomRegistry::quote(text)); }
    bool scroll(long x, long y);
    bool focus() { return invoke("focus", ""); }
    bool blur() { return invoke("blur", ""); }
    // Runs code in the page; only JavaScript is understood.
    bool execScript(const SString& code, const SString& language, SVariant& result);

    const char* className() const override { return "SHTMLWindow2Impl"; }
    DomMembers members() const override;
};

class SHtmlWindow2 : public SHTMLWindow2Impl {
public:
    SHtmlWindow2() = default;
    explicit SHtmlWindow2(const SDispatch& window) { attach(window); }
    const char* className() const override { return "SHtmlWindow2"; }
};
