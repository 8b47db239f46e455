// One element of an XML tree, with the small parser that builds it and the writer that prints it.
#pragma once

#include <string>

#include "KIV_UTIL/SString.h"

class SMapStringToString;

// Lookups never return null: every tree shares one null tag (a tag that is its own null tag),
// and every query on it answers with the null tag, "" or 0 again.
// An element whose attribute parseOnlyWhenUse is "1" keeps its body as raw text and parses it
// on the first query that needs its children or content. Such a query changes the tree, so a
// tree belongs to one thread at a time.
class SXmlTag {
public:
    SXmlTag();
    SXmlTag(SXmlTag* parent, SXmlTag* previous);
    SXmlTag(const SXmlTag&) = delete;
    SXmlTag& operator=(const SXmlTag&) = delete;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SXmlTag"; }
    virtual ~SXmlTag();

    SXmlTag* addChild(SXmlTag* after);
    SXmlTag* addSiblingAfter();

    int isValid() const { return nullTag != this ? 1 : 0; }
    int isFirst() const { return previousSibling == nullptr ? 1 : 0; }
    int isLast() const { return nextSibling == nullptr ? 1 : 0; }
    // 1 for a comment, declaration or processing instruction: no children, written back as read.
    int isSection() const;
    SString& getName() { return name; }
    SXmlTag* getParent() { return parent ? parent : nullTag; }
    SXmlTag* getNextSibling() { return nextSibling ? nextSibling : nullTag; }
    SXmlTag* getPreviousSibling() { return previousSibling ? previousSibling : nullTag; }

    SString getAttribute(const SString& attributeName) const;
    SString& getContent();
    int hasChildren();
    SXmlTag* getFirstChild();
    int countChildren(const SString& childName);
    SXmlTag* getChild(const SString& childName, int n);
    SXmlTag* getChild(const SString& childName) { return getChild(childName, 1); }
    SXmlTag* findChild(const SString& attributeName, const SString& value);

    // Returns the position after the element, -1 when it or anything inside it is broken or it
    // nests deeper than 256 levels. Comments, CDATA and end tags with blanks ("</b >") are read;
    // text beside comments is the content, text beside child elements is dropped. Time grows
    // linearly with the text.
    int parse(const SString& text, int pos);
    int parseStartTag(const SString& text, int start, int end);
    int findEndTag(const SString& text, const SString& tagName, int start);
    int parseContent(const SString& text, int start, int end);
    SString toString(const SString& indent) const;

    // &, <, > and " as entities; the parser turns them (and &apos;, &#n;, &#xh;) back.
    static SString escape(const SString& text);
    static SString unescape(const SString& text);

private:
    void parseDeferred();
    // 0 when an attribute name holds a blank-free byte that delimits markup.
    int parseAttributes(const SString& text);
    // A comment, declaration or processing instruction text[lt..gt], kept as written.
    void readSection(const SString& text, int lt, int gt);
    // 1 when the attribute parseOnlyWhenUse is "1".
    int isDeferred() const;
    // Keeps the raw body up to the matching end tag; the position after that tag, or -1.
    int readDeferred(const SString& text, int bodyStart);
    int scanBody(const SString& text, int pos, int end, bool untilEndTag);
    void finishBody();
    void writeTo(std::string& out, const std::string& indent, int depth) const;

    SString name;
    SString content;
    SXmlTag* parent = nullptr;
    SXmlTag* firstChild = nullptr;
    SXmlTag* nextSibling = nullptr;
    SXmlTag* previousSibling = nullptr;
    SXmlTag* nullTag = nullptr;
    SMapStringToString* attributes = nullptr;
    int parsed = 0;
};
