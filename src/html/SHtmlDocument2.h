// Wrapper of the page's document: writing it, finding its elements, reaching its window.
#pragma once

#include "html/SDomWrapper.h"
#include "html/SHtmlElementCollection.h"

class SHTMLDocument2Impl : public SDomWrapper {
public:
    SHTMLDocument2Impl() : SDomWrapper('d') {}

    bool get_all(SDispatch* collection);
    bool get_body(SDispatch* element) { return getObject("body", element); }
    bool get_activeElement(SDispatch* element) { return getObject("activeElement", element); }
    bool put_title(const SString& title) { return putText("title", title); }
    bool get_title(SString& title) { return getText("title", title); }
    bool get_readyState(SString& state) { return getText("readyState", state); }
    bool get_URL(SString& url) { return getText("URL", url); }
    bool get_charset(SString& charset) { return getText("characterSet", charset); }
    bool open(const SString& url, const SVariant& name, const SVariant& features, const SVariant& replace,
              SDispatch* result);
    bool close() { return invoke("close", ""); }
    bool clear() { return invoke("clear", ""); }
    bool createElement(const SString& tag, SDispatch* element);
    bool get_parentWindow(SDispatch* window) { return getObject("defaultView", window); }

    const char* className() const override { return "SHTMLDocument2Impl"; }
    DomMembers members() const override;
};

class SHTMLDocument2Impl2 : public SHTMLDocument2Impl {
public:
    bool elementFromPoint(long x, long y, SDispatch* element);
    bool toString(SString& text) { return invokeText("toString", text); }

    const char* className() const override { return "SHTMLDocument2Impl2"; }
    DomMembers members() const override;
};

class SHtmlDocument2 : public SHTMLDocument2Impl2 {
public:
    SHtmlDocument2() = default;
    explicit SHtmlDocument2(const SDispatch& document) { attach(document); }

    // 1 when the document took the text; the last result stays as it was.
    int write(const SString& text);
    int writeln(const SString& text);
    // The element whose id or name is id, the index-th of several; a null handle when none.
    SDispatch getElementById(const SString& id, int index);
    SHtmlElementCollection getElementsByTagName(const SString& tag);
    SDispatch getParentWindow();
    SDispatch getEvent();

    const char* className() const override { return "SHtmlDocument2"; }

private:
    int writeText(const SString& text, bool line);
};
