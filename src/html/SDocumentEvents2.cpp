// Page events by name to their handlers.
#include "html/SDocumentEvents2.h"

#include "KIV_SYSTEM/SDebug.h"

int SDocumentEvents2::invokeEvent(const SString& name, SHtmlEventObj* event)
{
    // The page's name of an event is the handler's without "on"; the wheel is the mouse wheel.
    SString handler = name == "wheel" ? SString("onmousewheel") : SString("on") + name;
#define SDOCUMENT_INT_CALL(member) \
    if (handler == #member)        \
        return member(event);
#define SDOCUMENT_VOID_CALL(member) \
    if (handler == #member) {       \
        member(event);              \
        return 0;                   \
    }
    SDOCUMENT_EVENTS(SDOCUMENT_INT_CALL, SDOCUMENT_VOID_CALL)
#undef SDOCUMENT_INT_CALL
#undef SDOCUMENT_VOID_CALL
    debug.printf("unbehandeltes Seitenereignis: %s", name.getBuffer());
    return 0;
}
