// The list's entries: adding, removing, reaching and creating them.
#include "html/SHtmlSelectElement.h"

#include "KIV_SYSTEM/SDebug.h"
#include "html/SHtmlDocument2.h"
#include "html/SHtmlOptionElement.h"

namespace {

constexpr DomMember selectMembers[] = {
    "put_size", "get_size", "put_multiple", "get_multiple", "put_name", "get_name", "get_options", "put_onchange",
    "get_onchange", "put_selectedIndex", "get_selectedIndex", "get_type", "put_value", "get_value", "put_disabled",
    "get_disabled", "get_form", "add", "remove", "put_length", "get_length", {"get__newEnum", oldEngineOnly},
    {"item", "@item"}, {"tags", "@tags"},
};

}  // namespace

DomMembers SHTMLSelectElementImpl::members() const
{
    return selectMembers;
}

bool SHTMLSelectElementImpl::add(const SDispatch& element, const SVariant& before)
{
    return invoke("add", DomRegistry::literal(element) + "," + DomRegistry::literal(before));
}

bool SHTMLSelectElementImpl::remove(long index)
{
    SString argument;
    argument.format("%ld", index);
    return invoke("remove", argument);
}

bool SHTMLSelectElementImpl::item(const SVariant& name, const SVariant& index, SDispatch* element)
{
    return runForObject("item", DomRegistry::literal(name) + "," + DomRegistry::literal(index), element);
}

SHtmlElement SHtmlSelectElement::addOption(const SString& text, const SString& value, int before, int defaultSelected,
                                           int selected)
{
    SHtmlElement result;
    SHtmlElement self(getInterface());
    SDispatch owner;
    self.get_document(&owner);
    if (owner.isNull()) {
        debug.print("get_document gescheitert");
        return result;
    }
    SHtmlDocument2 document(owner);
    if (!document.isValid()) {
        debug.print("QueryInterface2 gescheitert");
        return result;
    }
    document.createElement("OPTION", result.getAddress());
    if (!result.isValid())
        return result;
    add(result.getInterface(), SVariant(before));
    SHtmlOptionElement option(result.getInterface());
    option.put_text(text);
    option.put_value(value);
    option.put_selected(selected);
    option.put_defaultSelected(defaultSelected);
    return result;
}
