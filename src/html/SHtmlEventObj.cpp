// The members of the interface, in its published order.
#include "html/SHtmlEventObj.h"

namespace {

// Lists the event members reachable by name; plain entries are read or written as the property
// after the prefix, and old-engine ones end in E_NOTIMPL without a call to the page.
constexpr DomMember eventMembers[] = {
    "get_srcElement", "get_altKey", "get_ctrlKey", "get_shiftKey", "put_returnValue", "get_returnValue",
    "put_cancelBubble", "get_cancelBubble", "get_fromElement", "get_toElement", {"put_keyCode", oldEngineOnly},
    "get_keyCode", "get_button", "get_type", {"get_qualifier", oldEngineOnly}, {"get_reason", oldEngineOnly},
    "get_x", "get_y", "get_clientX", "get_clientY", "get_offsetX", "get_offsetY", "get_screenX", "get_screenY",
    {"get_srcFilter", oldEngineOnly},
};

}  // namespace

DomMembers SHTMLEventObjImpl::members() const
{
    return eventMembers;
}
