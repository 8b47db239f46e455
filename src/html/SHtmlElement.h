// Wrapper of an element of the page: the forwarding class and the class the program holds.
#pragma once

#include "html/SDomWrapper.h"

// Gives typed access to one page element, held as a handle of kind 'e'. Simple properties go
// straight to the text and object helpers of the base class, while members with several arguments
// are built in the source file. The derived class adds the constructor that attaches a handle, and
// a handle of another kind leaves it empty, so its calls return false without reaching the page.
class SHTMLElementImpl : public SDomWrapper {
public:
    SHTMLElementImpl() : SDomWrapper('e') {}

    bool setAttribute(const SString& name, const SVariant& value, long flags);
    bool getAttribute(const SString& name, long flags, SVariant& value);
    bool removeAttribute(const SString& name, long flags, int* success);
    bool put_className(const SString& text) { return putText("className", text); }
    bool get_className(SString& text) { return getText("className", text); }
    bool put_id(const SString& text) { return putText("id", text); }
    bool get_id(SString& text) { return getText("id", text); }
    // For HTML elements in an HTML document the DOM gives the name in upper case, such as "DIV".
    bool get_tagName(SString& text) { return getText("tagName", text); }
    bool get_parentElement(SDispatch* element) { return getObject("parentElement", element); }
    bool get_style(SDispatch* style) { return getObject("style", style); }
    bool put_title(const SString& text) { return putText("title", text); }
    bool get_title(SString& text) { return getText("title", text); }
    bool scrollIntoView(const SVariant& alignToTop);
    // The string is parsed as markup and replaces all the content, so handles to former children
    // then point at elements outside the tree.
    bool put_innerHTML(const SString& html) { return putText("innerHTML", html); }
    bool get_innerHTML(SString& html) { return getText("innerHTML", html); }
    bool put_innerText(const SString& text) { return putText("innerText", text); }
    bool get_innerText(SString& text) { return getText("innerText", text); }
    // Sets characters, not markup: "<b>" stays visible text.
    bool put_outerHTML(const SString& html) { return putText("outerHTML", html); }
    bool get_outerHTML(SString& html) { return getText("outerHTML", html); }
    bool insertAdjacentHTML(const SString& where, const SString& html);
    bool insertAdjacentText(const SString& where, const SString& text);
    bool click() { return invoke("click", ""); }
    bool get_document(SDispatch* document) { return getObject("ownerDocument", document); }
    // Holds direct child elements only, whereas get_all goes down through all levels.
    bool get_children(SDispatch* collection) { return getObject("children", collection); }
    bool get_all(SDispatch* collection);

    const char* className() const override { return "SHTMLElementImpl"; }
    DomMembers members() const override;
};

class SHtmlElement : public SHTMLElementImpl {
public:
    SHtmlElement() = default;
    explicit SHtmlElement(const SDispatch& element) { attach(element); }
    const char* className() const override { return "SHtmlElement"; }
};
