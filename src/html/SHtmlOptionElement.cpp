// The members of the interface, in its published order.
#include "html/SHtmlOptionElement.h"

namespace {

constexpr DomMember optionMembers[] = {
    "put_selected", "get_selected", "put_value", "get_value", "put_defaultSelected", "get_defaultSelected",
    {"put_index", oldEngineOnly}, "get_index", "put_text", "get_text", "get_form",
};

}  // namespace

DomMembers SHTMLOptionElementImpl::members() const
{
    return optionMembers;
}
