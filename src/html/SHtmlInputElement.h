// Wrapper of an INPUT element: text fields, check boxes and option buttons.
#pragma once

#include "html/SDomWrapper.h"

class SHTMLInputElementImpl : public SDomWrapper {
public:
    SHTMLInputElementImpl() : SDomWrapper('i') {}

    bool put_type(const SString& type) { return putText("type", type); }
    bool get_type(SString& type) { return getText("type", type); }
    bool put_value(const SString& value) { return putText("value", value); }
    bool get_value(SString& value) { return getText("value", value); }
    bool put_name(const SString& name) { return putText("name", name); }
    bool get_name(SString& name) { return getText("name", name); }
    bool put_disabled(int disabled) { return putFlag("disabled", disabled); }
    bool get_disabled(int* disabled) { return getFlag("disabled", disabled); }
    bool put_checked(int checked) { return putFlag("checked", checked); }
    bool get_checked(int* checked) { return getFlag("checked", checked); }
    bool put_defaultChecked(int checked) { return putFlag("defaultChecked", checked); }
    bool get_defaultChecked(int* checked) { return getFlag("defaultChecked", checked); }
    bool put_readOnly(int readOnly) { return putFlag("readOnly", readOnly); }
    bool get_readOnly(int* readOnly) { return getFlag("readOnly", readOnly); }
    bool put_maxLength(long length) { return putNumber("maxLength", length); }
    bool get_maxLength(int* length) { return getNumber("maxLength", length); }
    bool select() { return invoke("select", ""); }

    const char* className() const override { return "SHTMLInputElementImpl"; }
    DomMembers members() const override;
};

class SHtmlInputElement : public SHTMLInputElementImpl {
public:
    SHtmlInputElement() = default;
    explicit SHtmlInputElement(const SDispatch& element) { attach(element); }
    const char* className() const override { return "SHtmlInputElement"; }
};
