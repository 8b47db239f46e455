// Wrapper of an element's inline style.
#pragma once

#include "html/SDomWrapper.h"

class SHTMLStyleImpl : public SDomWrapper {
public:
    SHTMLStyleImpl() : SDomWrapper('y') {}

    bool put_fontFamily(const SString& family) { return putText("fontFamily", family); }
    bool get_fontFamily(SString& family) { return getText("fontFamily", family); }
    bool put_color(const SVariant& colour) { return putValue("color", colour); }
    bool get_color(SVariant& colour) { return getValue("color", colour); }
    bool put_backgroundColor(const SVariant& colour) { return putValue("backgroundColor", colour); }
    bool get_backgroundColor(SVariant& colour) { return getValue("backgroundColor", colour); }
    bool put_borderColor(const SString& colour) { return putText("borderColor", colour); }

    const char* className() const override { return "SHTMLStyleImpl"; }
    DomMembers members() const override;
};

class SHTMLStyleImpl2 : public SHTMLStyleImpl {
public:
    bool get_borderColor(SString& colour) { return getText("borderColor", colour); }
    bool put_width(const SVariant& width) { return putValue("width", width); }
    bool get_width(SVariant& width) { return getValue("width", width); }
    bool put_height(const SVariant& height) { return putValue("height", height); }
    bool get_height(SVariant& height) { return getValue("height", height); }
    bool put_display(const SString& display) { return putText("display", display); }
    bool get_display(SString& display) { return getText("display", display); }
    bool put_visibility(const SString& visibility) { return putText("visibility", visibility); }
    bool get_visibility(SString& visibility) { return getText("visibility", visibility); }
    bool get_position(SString& position) { return getText("position", position); }
    bool put_cssText(const SString& text) { return putText("cssText", text); }
    bool get_cssText(SString& text) { return getText("cssText", text); }
    bool toString(SString& text) { return invokeText("toString", text); }

    const char* className() const override { return "SHTMLStyleImpl2"; }
    DomMembers members() const override;
};

class SHtmlStyle : public SHTMLStyleImpl2 {
public:
    SHtmlStyle() = default;
    explicit SHtmlStyle(const SDispatch& style) { attach(style); }
    const char* className() const override { return "SHtmlStyle"; }
};
