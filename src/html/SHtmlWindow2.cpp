// Window members that run code in the page.
#include "html/SHtmlWindow2.h"

bool SHTMLWindow2Impl::get_event(SDispatch* event)
{
    if (!isValid())
        return false;
    DomValue answer;
    bool ok = run("event", "", &answer);
    *event = answer.object;
    return ok;
}

bool SHTMLWindow2Impl::scroll(long x, long y)
{
    SString arguments;
    arguments.format("%ld,%ld", x, y);
    return invoke("scroll", arguments);
}

bool SHTMLWindow2Impl::execScript(const SString& code, const SString& language, SVariant& result)
{
    if (!isValid())
        return false;
    if (!language.isEmpty() && language.compare("javascript", 1) != 0 && language.compare("jscript", 1) != 0) {
        lastResult = E_NOTIMPL;
        return false;
    }
    DomValue answer;
    bool ok = run("exec", DomRegistry::quote(code), &answer);
    toVariant(answer, result);
    return ok;
}
