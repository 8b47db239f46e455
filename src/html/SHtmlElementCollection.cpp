// Elements of a list by position, id or tag.
#include "html/SHtmlElementCollection.h"

bool SHTMLElementCollectionImpl::toString(SString& text)
{
    if (!isValid())
        return false;
    text = "[object HTMLCollection]";
    lastResult = S_OK;
    return true;
}

bool SHTMLElementCollectionImpl::item(const SVariant& name, const SVariant& index, SDispatch* element)
{
    if (!isValid())
        return false;
    DomValue answer;
    bool ok = run("item", DomRegistry::literal(name) + "," + DomRegistry::literal(index), &answer);
    *element = answer.object;
    return ok;
}

bool SHTMLElementCollectionImpl::tags(const SVariant& tagName, SDispatch* collection)
{
    if (!isValid())
        return false;
    DomValue answer;
    bool ok = run("tags", DomRegistry::literal(tagName), &answer);
    *collection = answer.object;
    return ok;
}

SDispatch SHtmlElementCollection::getAt(int index)
{
    int length = 0;
    get_length(&length);
    if (index >= length)
        index = length - 1;
    if (index < 0)
        index = 0;
    SDispatch element;
    if (isValid())
        item(SVariant(index), SVariant(0), &element);
    return element;
}
