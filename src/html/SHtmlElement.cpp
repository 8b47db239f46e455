// Element members that pass more than one property.
#include "html/SHtmlElement.h"

namespace {

// Carries out the element calls that need more than one quoted property name: several arguments, a
// conversion of the argument, or a second call to learn what the page does not report. Each builds
// a comma-separated list and passes it to the invoke helpers of the base class, which call the
// page and set lastResult. The table serves access by name and is independent of the typed
// methods, so a change to one does not reach the other.
constexpr DomMember elementMembers[] = {
    "setAttribute", "getAttribute", "removeAttribute", "put_className", "get_className", "put_id", "get_id",
    "get_tagName", "get_parentElement", "get_style", {"put_onhelp", oldEngineOnly}, {"get_onhelp", oldEngineOnly},
    "put_onclick", "get_onclick", "put_ondblclick", "get_ondblclick", "put_onkeydown", "get_onkeydown",
    "put_onkeyup", "get_onkeyup", "put_onkeypress", "get_onkeypress", "put_onmouseout", "get_onmouseout",
    "put_onmouseover", "get_onmouseover", "put_onmousemove", "get_onmousemove", "put_onmousedown", "get_onmousedown",
    "put_onmouseup", "get_onmouseup", {"get_document", "ownerDocument"}, "put_title", "get_title",
    {"put_language", oldEngineOnly}, {"get_language", oldEngineOnly}, "put_onselectstart", "get_onselectstart",
    "scrollIntoView", "contains", {"get_sourceIndex", oldEngineOnly}, {"get_recordNumber", oldEngineOnly},
    "put_lang", "get_lang", "get_offsetLeft", "get_offsetTop", "get_offsetWidth", "get_offsetHeight",
    "get_offsetParent", "put_innerHTML", "get_innerHTML", "put_innerText", "get_innerText", "put_outerHTML",
    "get_outerHTML", "put_outerText", "get_outerText", "insertAdjacentHTML", "insertAdjacentText",
    {"get_parentTextEdit", oldEngineOnly}, {"get_isTextEdit", oldEngineOnly}, "click",
    {"get_filters", oldEngineOnly}, "put_ondragstart", "get_ondragstart", "toString",
    {"put_onbeforeupdate", oldEngineOnly}, {"get_onbeforeupdate", oldEngineOnly},
    {"put_onafterupdate", oldEngineOnly}, {"get_onafterupdate", oldEngineOnly}, {"put_onerrorupdate", oldEngineOnly},
    {"get_onerrorupdate", oldEngineOnly}, {"put_onrowexit", oldEngineOnly}, {"get_onrowexit", oldEngineOnly},
    {"put_onrowenter", oldEngineOnly}, {"get_onrowenter", oldEngineOnly}, {"put_ondatasetchanged", oldEngineOnly},
    {"get_ondatasetchanged", oldEngineOnly}, {"put_ondataavailable", oldEngineOnly},
    {"get_ondataavailable", oldEngineOnly}, {"put_ondatasetcomplete", oldEngineOnly},
    {"get_ondatasetcomplete", oldEngineOnly}, {"put_onfilterchange", oldEngineOnly},
    {"get_onfilterchange", oldEngineOnly}, "get_children", {"get_all", "@all"},
};

}  // namespace

DomMembers SHTMLElementImpl::members() const
{
    return elementMembers;
}

bool SHTMLElementImpl::setAttribute(const SString& name, const SVariant& value, long)
{
    // The unnamed last parameter does not reach the page; name and value are the whole list.
    return invoke("setAttribute", DomRegistry::quote(name) + "," + DomRegistry::literal(value));
}

bool SHTMLElementImpl::getAttribute(const SString& name, long, SVariant& value)
{
    // Tested here because toVariant below writes value even after a failed call; an empty wrapper
    // must leave it as it was.
    if (!isValid())
        return false;
    DomValue answer;
    bool ok = invoke("getAttribute", DomRegistry::quote(name), &answer);
    toVariant(answer, value);
    return ok;
}

bool SHTMLElementImpl::removeAttribute(const SString& name, long, int* success)
{
    if (!isValid())
        return false;
    DomValue had;
    // The DOM's removeAttribute gives no answer and does not fail for a missing attribute, so its
    // presence has to be asked before the removal.
    invoke("hasAttribute", DomRegistry::quote(name), &had);
    // This second call sets the final lastResult. For an attribute that was not there the method
    // returns true with success 0; success is -1 only when it was there and the removal worked.
    bool ok = invoke("removeAttribute", DomRegistry::quote(name));
    *success = ok && had.text == "1" ? -1 : 0;
    return ok;
}

bool SHTMLElementImpl::scrollIntoView(const SVariant& alignToTop)
{
    // an empty argument means the top, as for the platform's own call
    SString argument = alignToTop.getKind() == SVariant::Kind::Empty ? SString("true") : DomRegistry::literal(alignToTop);
    // A number is turned into a plain true or false: 0 sends false, while 1 and -1 both send true.
    // Other kinds keep the literal made above.
    if (alignToTop.getKind() == SVariant::Kind::Int)
        argument = SVariant(alignToTop).toInt() ? "true" : "false";
    return invoke("scrollIntoView", argument);
}

bool SHTMLElementImpl::insertAdjacentHTML(const SString& where, const SString& html)
{
    // The page parses html as markup. The DOM accepts beforebegin, afterbegin, beforeend and
    // afterend as where and raises an error for other words.
    return invoke("insertAdjacentHTML", DomRegistry::quote(where) + "," + DomRegistry::quote(html));
}

bool SHTMLElementImpl::insertAdjacentText(const SString& where, const SString& text)
{
    // Same positions as for insertAdjacentHTML, but the text goes in as it is, so "<b>" shows as
    // characters and makes no element.
    return invoke("insertAdjacentText", DomRegistry::quote(where) + "," + DomRegistry::quote(text));
}

bool SHTMLElementImpl::get_all(SDispatch* collection)
{
    // Called on an element, this finds its descendants at any depth, without the element itself.
    return invokeForObject("getElementsByTagName", "\"*\"", collection);
}
