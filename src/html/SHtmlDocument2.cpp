// Writing the document and looking up its elements.
#include "html/SHtmlDocument2.h"

#include "KIV_SYSTEM/SDebug.h"
#include "html/SHtmlWindow2.h"

bool SHTMLDocument2Impl::get_all(SDispatch* collection)
{
    if (!isValid())
        return false;
    DomValue answer;
    bool ok = invoke("getElementsByTagName", "\"*\"", &answer);
    *collection = answer.object;
    return ok;
}

bool SHTMLDocument2Impl::open(const SString& url, const SVariant& name, const SVariant& features,
                              const SVariant& replace, SDispatch* result)
{
    if (!isValid())
        return false;
    DomValue answer;
    bool ok = invoke("open", DomRegistry::quote(url) + "," + DomRegistry::literal(name) + "," +
                                 DomRegistry::literal(features) + "," + DomRegistry::literal(replace),
                     &answer);
    *result = answer.object;
    return ok;
}

bool SHTMLDocument2Impl::createElement(const SString& tag, SDispatch* element)
{
    if (!isValid())
        return false;
    DomValue answer;
    bool ok = invoke("createElement", DomRegistry::quote(tag), &answer);
    *element = answer.object;
    return ok;
}

bool SHTMLDocument2Impl2::elementFromPoint(long x, long y, SDispatch* element)
{
    if (!isValid())
        return false;
    SString arguments;
    arguments.format("%ld,%ld", x, y);
    DomValue answer;
    bool ok = invoke("elementFromPoint", arguments, &answer);
    *element = answer.object;
    return ok;
}

bool SHTMLDocument2Impl2::toString(SString& text)
{
    if (!isValid())
        return false;
    text = "[object Document]";
    lastResult = S_OK;
    return true;
}

int SHtmlDocument2::writeText(const SString& text, bool line)
{
    if (!isValid())
        return 0;
    HRESULT kept = lastResult;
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
    if (!isValid()) {
        debug.print("SHtmlDocument2::getElementById(..) Dokument hat keinen Inhalt.");
        return element;
    }
    DomValue answer;
    SString arguments;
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
    if (invoke("getElementsByTagName", DomRegistry::quote(tag), &answer))
        result.attach(answer.object);
    return result;
}

SDispatch SHtmlDocument2::getParentWindow()
{
    SDispatch window;
    get_parentWindow(&window);
    return window;
}

SDispatch SHtmlDocument2::getEvent()
{
    SHtmlWindow2 window(getParentWindow());
    SDispatch event;
    window.get_event(&event);
    return event;
}
