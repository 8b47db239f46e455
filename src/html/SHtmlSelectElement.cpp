// The list's entries: adding, removing, reaching and creating them.
#include "html/SHtmlSelectElement.h"

#include "KIV_SYSTEM/SDebug.h"
#include "html/SHtmlDocument2.h"
#include "html/SHtmlOptionElement.h"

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
    if (!isValid())
        return false;
    DomValue answer;
    bool ok = run("item", DomRegistry::literal(name) + "," + DomRegistry::literal(index), &answer);
    *element = answer.object;
    return ok;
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
