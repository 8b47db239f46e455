// Elements of a list by position, id or tag.
#include "html/SHtmlElementCollection.h"

namespace {

// Looks up list elements through the registry's own operations item and tags, both for the typed
// methods and, by the "@" entries, for calls by name.
constexpr DomMember collectionMembers[] = {
    "toString", {"put_length", oldEngineOnly}, "get_length", {"get__newEnum", oldEngineOnly}, {"item", "@item"},
    {"tags", "@tags"},
};

}  // namespace

DomMembers SHTMLElementCollectionImpl::members() const
{
    return collectionMembers;
}

bool SHTMLElementCollectionImpl::item(const SVariant& name, const SVariant& index, SDispatch* element)
{
    return runForObject("item", DomRegistry::literal(name) + "," + DomRegistry::literal(index), element);
}

bool SHTMLElementCollectionImpl::tags(const SVariant& tagName, SDispatch* collection)
{
    return runForObject("tags", DomRegistry::literal(tagName), collection);
}

SDispatch SHtmlElementCollection::getAt(int index)
{
    int length = 0;
    get_length(&length);
    // The upper bound comes first, as it gives -1 for an empty list, which the next test lifts to
    // 0. With 5 elements, 7 becomes 4 and -2 becomes 0.
    if (index >= length)
        index = length - 1;
    if (index < 0)
        index = 0;
    SDispatch element;
    if (isValid())
        item(SVariant(index), SVariant(0), &element);
    return element;
}
