// Wrapper of a list of elements (all of a document, those of one tag), with access by position.
#pragma once

#include "html/SDomWrapper.h"

class SHTMLElementCollectionImpl : public SDomWrapper {
public:
    SHTMLElementCollectionImpl() : SDomWrapper('c') {}

    bool toString(SString& text) { return invokeText("toString", text); }
    bool put_length(long) { return notSupported(); }  // the page's lists have a fixed length
    bool get_length(int* length) { return getNumber("length", length); }
    // name: a position (a number) or an id or name, then index chooses among elements of that name.
    bool item(const SVariant& name, const SVariant& index, SDispatch* element);
    bool tags(const SVariant& tagName, SDispatch* collection);

    const char* className() const override { return "SHTMLElementCollectionImpl"; }
    DomMembers members() const override;
};

class SHtmlElementCollection : public SHTMLElementCollectionImpl {
public:
    SHtmlElementCollection() = default;
    explicit SHtmlElementCollection(const SDispatch& collection) { attach(collection); }
    // The element at index, moved into the list (past the end: the last, below 0: the first).
    SDispatch getAt(int index);
    const char* className() const override { return "SHtmlElementCollection"; }
};
