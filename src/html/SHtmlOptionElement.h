// Wrapper of an OPTION element, an entry of a drop-down list.
#pragma once

#include "html/SDomWrapper.h"

class SHTMLOptionElementImpl : public SDomWrapper {
public:
    SHTMLOptionElementImpl() : SDomWrapper('o') {}

    bool put_selected(int selected) { return putFlag("selected", selected); }
    bool get_selected(int* selected) { return getFlag("selected", selected); }
    bool put_value(const SString& value) { return putText("value", value); }
    bool get_value(SString& value) { return getText("value", value); }
    bool put_defaultSelected(int selected) { return putFlag("defaultSelected", selected); }
    bool get_defaultSelected(int* selected) { return getFlag("defaultSelected", selected); }
    bool put_index(long) { return notSupported(); }  // read-only in the page
    bool get_index(int* index) { return getNumber("index", index); }
    bool put_text(const SString& text) { return putText("text", text); }
    bool get_text(SString& text) { return getText("text", text); }
    bool get_form(SDispatch* form) { return getObject("form", form); }

    const char* className() const override { return "SHTMLOptionElementImpl"; }
    DomMembers members() const override;
};

class SHtmlOptionElement : public SHTMLOptionElementImpl {
public:
    SHtmlOptionElement() = default;
    explicit SHtmlOptionElement(const SDispatch& element) { attach(element); }
    const char* className() const override { return "SHtmlOptionElement"; }
};
