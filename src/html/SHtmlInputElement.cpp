// The members of the interface, in its published order.
#include "html/SHtmlInputElement.h"

namespace {

constexpr DomMember inputMembers[] = {
    "put_type", "get_type", "put_value", "get_value", "put_name", "get_name", {"put_status", oldEngineOnly},
    {"get_status", oldEngineOnly}, "put_disabled", "get_disabled", "get_form", "put_size", "get_size",
    "put_maxLength", "get_maxLength", "select", "put_onchange", "get_onchange", "put_onselect", "get_onselect",
    "put_defaultValue", "get_defaultValue", "put_readOnly", "get_readOnly", {"createTextRange", oldEngineOnly},
    "put_indeterminate", "get_indeterminate", "put_defaultChecked", "get_defaultChecked", "put_checked",
    "get_checked", {"put_border", oldEngineOnly}, {"get_border", oldEngineOnly}, {"put_vspace", oldEngineOnly},
    {"get_vspace", oldEngineOnly}, {"put_hspace", oldEngineOnly}, {"get_hspace", oldEngineOnly}, "put_alt",
    "get_alt", "put_src", "get_src", {"put_lowsrc", oldEngineOnly}, {"get_lowsrc", oldEngineOnly},
    {"put_vrml", oldEngineOnly}, {"get_vrml", oldEngineOnly}, {"put_dynsrc", oldEngineOnly},
    {"get_dynsrc", oldEngineOnly}, {"get_readyState", oldEngineOnly}, {"get_complete", oldEngineOnly},
    {"put_loop", oldEngineOnly}, {"get_loop", oldEngineOnly}, "put_align", "get_align", "put_onload", "get_onload",
    "put_onerror", "get_onerror", "put_onabort", "get_onabort", "put_width", "get_width", "put_height", "get_height",
    {"put_start", oldEngineOnly}, {"get_start", oldEngineOnly},
};

}  // namespace

DomMembers SHTMLInputElementImpl::members() const
{
    return inputMembers;
}
