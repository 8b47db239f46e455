// Writing the document and looking up its elements.
#include "html/SHtmlDocument2.h"

#include "KIV_SYSTEM/SDebug.h"
#include "html/SHtmlWindow2.h"

namespace {

// Sends document calls to the registry, as DOM methods through the invoke helpers or as the
// operations write and byId through run, and lists the members that can be reached by name.
// Arguments are joined with commas in the order the page's method takes them, strings quoted and
// variants as literals. Objects come back as plain handles, except that getElementsByTagName
// attaches its answer to a collection wrapper. The event is reached in two steps, from the
// document to its window and from there to the event.
constexpr DomMember documentMembers[] = {
    "get_all", "get_body", "get_activeElement", "get_images", "get_applets", "get_links", "get_forms", "get_anchors",
    "put_title", "get_title", "get_scripts", "put_designMode", "get_designMode", {"get_selection", oldEngineOnly},
    "get_readyState", {"get_frames", "defaultView.frames"}, "get_embeds", "get_plugins", "put_alinkColor",
    "get_alinkColor", "put_bgColor", "get_bgColor", "put_fgColor", "get_fgColor", "put_linkColor", "get_linkColor",
    "put_vlinkColor", "get_vlinkColor", "get_referrer", "get_location", "get_lastModified",
    {"put_URL", oldEngineOnly}, "get_URL", "put_domain", "get_domain", "put_cookie", "get_cookie",
    {"put_expando", oldEngineOnly}, {"get_expando", oldEngineOnly}, {"put_charset", oldEngineOnly},
    {"get_charset", "characterSet"}, {"put_defaultCharset", oldEngineOnly}, {"get_defaultCharset", oldEngineOnly},
    {"get_mimeType", oldEngineOnly}, {"get_fileSize", oldEngineOnly}, {"get_fileCreatedDate", oldEngineOnly},
    {"get_fileModifiedDate", oldEngineOnly}, {"get_fileUpdatedDate", oldEngineOnly}, {"get_security", oldEngineOnly},
    {"get_protocol", oldEngineOnly}, {"get_nameProp", oldEngineOnly}, "write", "writeln", "open", "close", "clear",
    "queryCommandSupported", "queryCommandEnabled", "queryCommandState", "queryCommandIndeterm", {"queryCommandText", oldEngineOnly},
    "queryCommandValue", "execCommand", {"execCommandShowHelp", oldEngineOnly}, "createElement",
    {"put_onhelp", oldEngineOnly}, {"get_onhelp", oldEngineOnly}, "put_onclick", "get_onclick", "put_ondblclick",
    "get_ondblclick", "put_onkeyup", "get_onkeyup", "put_onkeydown", "get_onkeydown", "put_onkeypress",
    "get_onkeypress", "put_onmouseup", "get_onmouseup", "put_onmousedown", "get_onmousedown", "put_onmousemove",
    "get_onmousemove", "put_onmouseout", "get_onmouseout", "put_onmouseover", "get_onmouseover",
    "put_onreadystatechange", "get_onreadystatechange", {"put_onafterupdate", oldEngineOnly},
    {"get_onafterupdate", oldEngineOnly}, {"put_onrowexit", oldEngineOnly}, {"get_onrowexit", oldEngineOnly},
    {"put_onrowenter", oldEngineOnly}, {"get_onrowenter", oldEngineOnly}, "put_ondragstart", "get_ondragstart",
    "put_onselectstart", "get_onselectstart", "elementFromPoint", {"get_parentWindow", "defaultView"},
    "get_styleSheets", {"put_onbeforeupdate", oldEngineOnly}, {"get_onbeforeupdate", oldEngineOnly},
    {"put_onerrorupdate", oldEngineOnly}, {"get_onerrorupdate", oldEngineOnly}, "toString",
    {"createStyleSheet", oldEngineOnly},
};

}  // namespace

// The first class forwards the members up to get_onmouseover, the second all of them.
DomMembers SHTMLDocument2Impl::members() const
{
    // The count relies on the table's order: get_onmouseover is entry 87. An entry added or
    // removed before it needs a new count here, while entries after it belong to the second class
    // only.
    return DomMembers(documentMembers).first(87);
}

DomMembers SHTMLDocument2Impl2::members() const
{
    return documentMembers;
}

bool SHTMLDocument2Impl::get_all(SDispatch* collection)
{
    // The pattern "*" matches elements of every tag. getMember("get_all") takes another way and
    // reads the page's property all.
    return invokeForObject("getElementsByTagName", "\"*\"", collection);
}

bool SHTMLDocument2Impl::open(const SString& url, const SVariant& name, const SVariant& features,
                              const SVariant& replace, SDispatch* result)
{
    return invokeForObject("open",
                           DomRegistry::quote(url) + "," + DomRegistry::literal(name) + "," +
                               DomRegistry::literal(features) + "," + DomRegistry::literal(replace),
                           result);
}

bool SHTMLDocument2Impl::createElement(const SString& tag, SDispatch* element)
{
    // In the DOM a new element belongs to the document but is not in its tree until it is inserted
    // somewhere.
    return invokeForObject("createElement", DomRegistry::quote(tag), element);
}

bool SHTMLDocument2Impl2::elementFromPoint(long x, long y, SDispatch* element)
{
    SString arguments;
    // The point (10, 20) gives the list "10,20"; numbers go in without quotes.
    arguments.format("%ld,%ld", x, y);
    return invokeForObject("elementFromPoint", arguments, element);
}

int SHtmlDocument2::writeText(const SString& text, bool line)
{
    if (!isValid())
        return 0;
    // run replaces lastResult with its own, so the earlier value is saved here and put back after
    // the call. A failed write shows only in the 0 returned.
    HRESULT kept = lastResult;
    // write and writeln share one registry operation and differ only in this second argument,
    // which is true for writeln.
    bool ok = run("write", DomRegistry::quote(text) + (line ? ",true" : ",false"), nullptr);
    lastResult = kept;
    return ok ? 1 : 0;
}

int SHtmlDocument2::write(const SString& text)
{
    return writeText(text, false);
}

int SHtmlDocument2::writeln(const SString& text)
{
    return writeText(text, true);
}

SDispatch SHtmlDocument2::getElementById(const SString& id, int index)
{
    SDispatch element;
    // The debug line tells an empty wrapper apart from an id that was not found, as the caller
    // gets a null handle in both cases.
    if (!isValid()) {
        debug.print("SHtmlDocument2::getElementById(..) Dokument hat keinen Inhalt.");
        return element;
    }
    DomValue answer;
    SString arguments;
    // The comma is part of the format: the id "menu" with index 2 gives the quoted id followed by
    // ",2".
    arguments.format(",%d", index);
    if (run("byId", DomRegistry::quote(id) + arguments, &answer))
        element = answer.object;
    return element;
}

SHtmlElementCollection SHtmlDocument2::getElementsByTagName(const SString& tag)
{
    SHtmlElementCollection result;
    if (!isValid())
        return result;
    DomValue answer;
    // attach checks the kind of the answer, so the result stays empty when the call fails and also
    // when the answer is no collection.
    if (invoke("getElementsByTagName", DomRegistry::quote(tag), &answer))
        result.attach(answer.object);
    return result;
}

SDispatch SHtmlDocument2::getParentWindow()
{
    SDispatch window;
    // The bool is dropped, but with a document held the outcome can still be read from this
    // wrapper's lastResult.
    get_parentWindow(&window);
    return window;
}

SDispatch SHtmlDocument2::getEvent()
{
    // The window wrapper is local, so this document's lastResult tells how the step to the window
    // went, not how the event was read.
    SHtmlWindow2 window(getParentWindow());
    SDispatch event;
    window.get_event(&event);
    return event;
}
