// Events of the page's document, one handler each; pages override the ones they need.
#pragma once

#include "KIV_UTIL/SString.h"
#include "html/SHtmlEventObj.h"

// Handlers in alphabetical order; INT ones may ask to suppress the default action. The page raises
// those of the events it has: onclick, oncontextmenu, ondblclick, ondragstart, onfocusin, onfocusout,
// onkeydown, onkeypress, onkeyup, onmousedown, onmousemove, onmouseout, onmouseover, onmouseup,
// onmousewheel (the wheel), onreadystatechange, onselectionchange and onselectstart. The others are
// events of the old engine only (activation, data binding, property changes, help, stop) and are
// never raised.
#define SDOCUMENT_EVENTS(INT, VOID)                                                                      \
    VOID(onactivate) VOID(onafterupdate) INT(onbeforeactivate) INT(onbeforedeactivate)                  \
    VOID(onbeforeeditfocus) INT(onbeforeupdate) VOID(oncellchange) INT(onclick) INT(oncontextmenu)       \
    INT(oncontrolselect) VOID(ondataavailable) VOID(ondatasetchanged) VOID(ondatasetcomplete)             \
    INT(ondblclick) VOID(ondeactivate) INT(ondragstart) INT(onerrorupdate) VOID(onfocusin)                \
    VOID(onfocusout) INT(onhelp) VOID(onkeydown) INT(onkeypress) VOID(onkeyup) VOID(onmousedown)         \
    VOID(onmousemove) VOID(onmouseout) VOID(onmouseover) VOID(onmouseup) INT(onmousewheel)               \
    VOID(onpropertychange) VOID(onreadystatechange) VOID(onrowenter) INT(onrowexit) VOID(onrowsdelete)   \
    VOID(onrowsinserted) VOID(onselectionchange) INT(onselectstart) INT(onstop)

class SDocumentEvents2 {
public:
    virtual ~SDocumentEvents2() = default;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SDocumentEvents2"; }

#define SDOCUMENT_INT_HANDLER(name) \
    virtual int name(SHtmlEventObj*) { return 0; }
#define SDOCUMENT_VOID_HANDLER(name) \
    virtual void name(SHtmlEventObj*) {}
    SDOCUMENT_EVENTS(SDOCUMENT_INT_HANDLER, SDOCUMENT_VOID_HANDLER)
#undef SDOCUMENT_INT_HANDLER
#undef SDOCUMENT_VOID_HANDLER

    // Calls the handler of the page event with that name ("click"); the answer of an INT handler,
    // else 0. An event without a handler writes a debug line.
    int invokeEvent(const SString& name, SHtmlEventObj* event);
};
