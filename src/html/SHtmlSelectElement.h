// Wrapper of a SELECT element, a drop-down list, with the filling of its entries.
#pragma once

#include "html/SDomWrapper.h"
#include "html/SHtmlElement.h"

class SHTMLSelectElementImpl : public SDomWrapper {
public:
    SHTMLSelectElementImpl() : SDomWrapper('s') {}

    bool put_size(long size) { return putNumber("size", size); }
    bool get_size(int* size) { return getNumber("size", size); }
    bool put_multiple(int multiple) { return putFlag("multiple", multiple); }
    bool get_multiple(int* multiple) { return getFlag("multiple", multiple); }
    bool put_name(const SString& name) { return putText("name", name); }
    bool get_name(SString& name) { return getText("name", name); }
    bool get_options(SDispatch* options) { return getObject("options", options); }
    bool put_selectedIndex(long index) { return putNumber("selectedIndex", index); }
    bool get_selectedIndex(int* index) { return getNumber("selectedIndex", index); }
    bool get_type(SString& type) { return getText("type", type); }
    bool put_value(const SString& value) { return putText("value", value); }
    bool get_value(SString& value) { return getText("value", value); }
    bool put_disabled(int disabled) { return putFlag("disabled", disabled); }
    bool get_disabled(int* disabled) { return getFlag("disabled", disabled); }
    bool get_form(SDispatch* form) { return getObject("form", form); }
    bool add(const SDispatch& element, const SVariant& before);
    bool remove(long index);
    bool put_length(long length) { return putNumber("length", length); }
    bool get_length(int* length) { return getNumber("length", length); }
    bool item(const SVariant& name, const SVariant& index, SDispatch* element);

    const char* className() const override { return "SHTMLSelectElementImpl"; }
    DomMembers members() const override;
};

class SHtmlSelectElement : public SHTMLSelectElementImpl {
public:
    SHtmlSelectElement() = default;
    explicit SHtmlSelectElement(const SDispatch& element) { attach(element); }
    // Creates an OPTION in the list's document, adds it at position before and sets it up.
    SHtmlElement addOption(const SString& text, const SString& value, int before, int defaultSelected, int selected);
    const char* className() const override { return "SHtmlSelectElement"; }
};
