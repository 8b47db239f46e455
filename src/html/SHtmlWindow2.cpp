// Window members that run code in the page.
#include "html/SHtmlWindow2.h"

namespace {

constexpr DomMember windowMembers[] = {
    "get_frames", {"put_defaultStatus", oldEngineOnly}, {"get_defaultStatus", oldEngineOnly}, "put_status", "get_status", "setTimeout", "clearTimeout",
    "alert", "confirm", "prompt", "get_Image", "get_location", "get_history", "close", "put_opener", "get_opener",
    "get_navigator", "put_name", "get_name", "get_parent", "open", "get_self", "get_top", "get_window",
    {"navigate", oldEngineOnly}, "put_onfocus", "get_onfocus", "put_onblur", "get_onblur", "put_onload",
    "get_onload", "put_onbeforeunload", "get_onbeforeunload", "put_onunload", "get_onunload",
    {"put_onhelp", oldEngineOnly}, {"get_onhelp", oldEngineOnly}, "put_onerror", "get_onerror", "put_onresize",
    "get_onresize", "put_onscroll", "get_onscroll", "get_document", {"get_event", "@event"},
    {"get__newEnum", oldEngineOnly}, {"showModalDialog", oldEngineOnly}, {"showHelp", oldEngineOnly}, "get_screen",
    "get_Option", "focus", "get_closed", "blur", "scroll", "get_clientInformation", "setInterval", "clearInterval",
    "put_offscreenBuffering", "get_offscreenBuffering", {"execScript", "@exec"}, "toString", "scrollBy", "scrollTo",
    "moveTo", "moveBy", "resizeTo", "resizeBy", {"get_external", oldEngineOnly},
};

}  // namespace

DomMembers SHTMLWindow2Impl::members() const
{
    return windowMembers;
}

bool SHTMLWindow2Impl::get_event(SDispatch* event)
{
    return runForObject("event", "", event);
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
