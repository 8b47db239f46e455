// Wrapper of the event object of a page event.
#pragma once

#include "html/SDomWrapper.h"

// Reads and writes the properties of one page event, held as a handle of kind 'v'. Each typed
// member is a single call to a base helper chosen by the property's type, and flags read as -1 or
// 0. The derived class attaches a handle on construction and can be copied.
class SHTMLEventObjImpl : public SDomWrapper {
public:
    SHTMLEventObjImpl() : SDomWrapper('v') {}

    bool get_srcElement(SDispatch* element) { return getObject("srcElement", element); }
    bool get_altKey(int* down) { return getFlag("altKey", down); }
    bool get_ctrlKey(int* down) { return getFlag("ctrlKey", down); }
    bool get_shiftKey(int* down) { return getFlag("shiftKey", down); }
    // In the DOM, false here suppresses the default action of an event that can be cancelled.
    bool put_returnValue(const SVariant& value) { return putValue("returnValue", value); }
    bool get_returnValue(SVariant& value) { return getValue("returnValue", value); }
    // Both 1 and -1 send true, but 0x10000 sends false because its low 16 bits are 0.
    bool put_cancelBubble(int cancel) { return putFlag("cancelBubble", cancel); }
    bool get_cancelBubble(int* cancel) { return getFlag("cancelBubble", cancel); }
    bool get_fromElement(SDispatch* element) { return getObject("fromElement", element); }
    bool get_toElement(SDispatch* element) { return getObject("toElement", element); }
    bool put_keyCode(long) { return notSupported(); }  // read-only in the page
    bool get_keyCode(int* code) { return getNumber("keyCode", code); }
    bool get_button(int* button) { return getNumber("button", button); }
    bool get_type(SString& type) { return getText("type", type); }
    bool get_x(int* x) { return getNumber("x", x); }
    bool get_y(int* y) { return getNumber("y", y); }
    // Client positions count from the viewport, offset positions from the target's padding edge
    // and screen positions from the screen.
    bool get_clientX(int* x) { return getNumber("clientX", x); }
    bool get_clientY(int* y) { return getNumber("clientY", y); }
    bool get_offsetX(int* x) { return getNumber("offsetX", x); }
    bool get_offsetY(int* y) { return getNumber("offsetY", y); }
    bool get_screenX(int* x) { return getNumber("screenX", x); }
    bool get_screenY(int* y) { return getNumber("screenY", y); }

    const char* className() const override { return "SHTMLEventObjImpl"; }
    DomMembers members() const override;
};

class SHtmlEventObj : public SHTMLEventObjImpl {
public:
    SHtmlEventObj() = default;
    explicit SHtmlEventObj(const SDispatch& event) { attach(event); }
    // The copy takes over the handle and the last result; later calls through one wrapper do not
    // change the other's lastResult.
    SHtmlEventObj(const SHtmlEventObj& other) = default;
    SHtmlEventObj& operator=(const SHtmlEventObj& other) = default;
    const char* className() const override { return "SHtmlEventObj"; }
};
