// Element members that pass more than one property.
#include "html/SHtmlElement.h"

bool SHTMLElementImpl::setAttribute(const SString& name, const SVariant& value, long)
{
    return invoke("setAttribute", DomRegistry::quote(name) + "," + DomRegistry::literal(value));
}

bool SHTMLElementImpl::getAttribute(const SString& name, long, SVariant& value)
{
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
    invoke("hasAttribute", DomRegistry::quote(name), &had);
    bool ok = invoke("removeAttribute", DomRegistry::quote(name));
    *success = ok && had.text == "1" ? -1 : 0;
    return ok;
}

bool SHTMLElementImpl::scrollIntoView(const SVariant& alignToTop)
{
    // an empty argument means the top, as for the platform's own call
    SString argument = alignToTop.getKind() == SVariant::Kind::Empty ? SString("true") : DomRegistry::literal(alignToTop);
    if (alignToTop.getKind() == SVariant::Kind::Int)
        argument = SVariant(alignToTop).toInt() ? "true" : "false";
    return invoke("scrollIntoView", argument);
}

bool SHTMLElementImpl::insertAdjacentHTML(const SString& where, const SString& html)
{
    return invoke("insertAdjacentHTML", DomRegistry::quote(where) + "," + DomRegistry::quote(html));
}

bool SHTMLElementImpl::insertAdjacentText(const SString& where, const SString& text)
{
    return invoke("insertAdjacentText", DomRegistry::quote(where) + "," + DomRegistry::quote(text));
}

bool SHTMLElementImpl::get_all(SDispatch* collection)
{
    if (!isValid())
        return false;
    DomValue answer;
    bool ok = invoke("getElementsByTagName", "\"*\"", &answer);
    *collection = answer.object;
    return ok;
}
