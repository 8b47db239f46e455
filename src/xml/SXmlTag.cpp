// One element of an XML tree, with the small parser that builds it and the writer that prints it.
#include "xml/SXmlTag.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/Utf8.h"

namespace {

bool isBlank(int c)
{
    return c >= 0 && c <= 32;
}

// "<!" and "<?" open sections (comments, declarations, processing instructions), not elements.
bool opensSection(int c)
{
    return c == '!' || c == '?';
}

// Position of the ">" that ends the tag opened at lt. Quoted attribute values may hold ">";
// a section ends at its first ">".
int findTagEnd(const SString& text, int lt)
{
    if (opensSection(text.getAt(lt + 1)))
        return text.find('>', lt);
    const char* s = text.getBuffer();
    int quote = 0;
    for (int i = lt + 1; i < text.getLength(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return -1;
}

// The character an entity body (the text between "&" and ";") stands for; false when unknown.
bool decodeEntity(const SString& body, SString& out)
{
    static const struct {
        const char* name;
        char c;
    } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& entity : named) {
        if (body == entity.name) {
            out += entity.c;
            return true;
        }
    }
    if (body.getAt(0) != '#' || body.getLength() < 2)
        return false;
    int hex = body.getAt(1) == 'x' || body.getAt(1) == 'X';
    int first = hex ? 2 : 1;
    if (first >= body.getLength())
        return false;
    unsigned long code = 0;
    for (int i = first; i < body.getLength(); ++i) {
        int c = body.getAt(i);
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        code = code * (hex ? 16 : 10) + digit;
        if (code > 0x10FFFF)
            return false;
    }
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    char bytes[4];
    SString character;
    character.assign(bytes, utf8::encode(unsigned(code), bytes));
    out.append(character);
    return true;
}

}  // namespace

SXmlTag::SXmlTag()
{
    nullTag = this;
}

SXmlTag::SXmlTag(SXmlTag* parentTag, SXmlTag* previous)
    : parent(parentTag), previousSibling(previous)
{
    if (parent)
        nullTag = parent->nullTag;
    else if (previous)
        nullTag = previous->nullTag;
    else
        nullTag = new SXmlTag();
}

SXmlTag::~SXmlTag()
{
    // Each child unlinks itself from this element while it is destroyed.
    while (firstChild)
        delete firstChild;
    if (parent && parent->firstChild == this)
        parent->firstChild = nextSibling;
    else if (previousSibling)
        previousSibling->nextSibling = nextSibling;
    if (nextSibling)
        nextSibling->previousSibling = previousSibling;
    delete attributes;
    if (!parent && !previousSibling && nullTag != this)
        delete nullTag;
}

int SXmlTag::isSection() const
{
    return opensSection(name.getAt(0)) ? 1 : 0;
}

SXmlTag* SXmlTag::addChild(SXmlTag* after)
{
    if (!firstChild) {
        firstChild = new SXmlTag(this, nullptr);
        return firstChild;
    }
    if (!after) {
        after = firstChild;
        while (after->nextSibling)
            after = after->nextSibling;
    }
    return after->addSiblingAfter();
}

SXmlTag* SXmlTag::addSiblingAfter()
{
    SXmlTag* tag = new SXmlTag(parent, this);
    tag->nextSibling = nextSibling;
    if (nextSibling)
        nextSibling->previousSibling = tag;
    nextSibling = tag;
    return tag;
}

SString SXmlTag::getAttribute(const SString& attributeName) const
{
    SString value;
    if (attributeName.isEmpty() || !attributes)
        return value;
    attributes->lookup(attributeName, value);
    return value;
}

void SXmlTag::parseDeferred()
{
    if (parsed || !isValid())
        return;
    SString body = content;
    parseContent(body, 0, -1);
}

SString& SXmlTag::getContent()
{
    parseDeferred();
    return content;
}

int SXmlTag::hasChildren()
{
    parseDeferred();
    return firstChild ? 1 : 0;
}

SXmlTag* SXmlTag::getFirstChild()
{
    parseDeferred();
    return firstChild ? firstChild : nullTag;
}

int SXmlTag::countChildren(const SString& childName)
{
    parseDeferred();
    int count = 0;
    for (SXmlTag* child = firstChild; child; child = child->nextSibling) {
        if (childName.isEmpty() || child->name == childName)
            ++count;
    }
    return count;
}

SXmlTag* SXmlTag::getChild(const SString& childName, int n)
{
    parseDeferred();
    if (n < 1)
        n = 1;
    for (SXmlTag* child = firstChild; child; child = child->nextSibling) {
        if (child->name == childName && --n == 0)
            return child;
    }
    return nullTag;
}

SXmlTag* SXmlTag::findChild(const SString& attributeName, const SString& value)
{
    parseDeferred();
    for (SXmlTag* child = firstChild; child; child = child->nextSibling) {
        if (child->getAttribute(attributeName) == value)
            return child;
    }
    return nullTag;
}

int SXmlTag::parse(const SString& text, int pos)
{
    int lt = text.find('<', pos);
    int gt = lt >= 0 ? findTagEnd(text, lt) : -1;
    int read = lt >= 0 && gt - lt > 1 ? parseStartTag(text, lt, gt + 1) : 0;
    if (!read)
        return -1;

    int p = gt + 1;
    if (text.getAt(gt - 1) == '/' || opensSection(text.getAt(lt + 1))) {
        parsed = 1;
        return p;
    }

    int end = findEndTag(text, "", p);
    if (end == -1) {
        SString parentName = parent ? parent->name : SString();
        debug.print(SString("SXmlTag::parse(..) findEndTag(..)=-1 bei ") + name + " in " + parentName);
        return -1;
    }
    if (getAttribute("parseOnlyWhenUse") == "1") {
        content = text.mid(p, end - p);
        parsed = 0;
    } else if (parseContent(text, p, end) < 0) {
        // A broken child makes the whole element broken, so no caller takes a half-read
        // tree for a complete one.
        return -1;
    }
    return end + name.getLength() + 3;
}

int SXmlTag::parseStartTag(const SString& text, int start, int end)
{
    const char* s = text.getBuffer();
    int i = start;
    if (i < end && s[i] == '<')
        ++i;
    int nameStart = i;
    while (i < end && !isBlank(s[i]) && s[i] != '>')
        ++i;
    int nameEnd = i;
    if (nameEnd > nameStart && s[nameEnd - 1] == '/')
        --nameEnd;
    name = text.mid(nameStart, nameEnd - nameStart);

    int restEnd = end;
    if (restEnd > i && s[restEnd - 1] == '>')
        --restEnd;
    if (isSection()) {
        // Comments, declarations and processing instructions have no end tag; their text is
        // kept as written so that the writer gives it back.
        content = text.mid(i, restEnd - i);
        return 1;
    }
    if (restEnd > i && s[restEnd - 1] == '/')
        --restEnd;
    if (restEnd > i)
        parseAttributes(text.mid(i, restEnd - i));
    return name.isEmpty() ? 0 : 1;
}

void SXmlTag::parseAttributes(const SString& text)
{
    const char* s = text.getBuffer();
    int n = text.getLength();
    int i = 0;
    while (i < n) {
        while (i < n && isBlank(s[i]))
            ++i;
        int keyStart = i;
        while (i < n && !isBlank(s[i]) && s[i] != '=')
            ++i;
        SString key = text.mid(keyStart, i - keyStart);
        while (i < n && isBlank(s[i]))
            ++i;
        SString value;
        if (i < n && s[i] == '=') {
            ++i;
            while (i < n && isBlank(s[i]))
                ++i;
            int valueStart;
            if (i < n && (s[i] == '"' || s[i] == '\'')) {
                char quote = s[i++];
                valueStart = i;
                while (i < n && s[i] != quote)
                    ++i;
                value = unescape(text.mid(valueStart, i - valueStart));
                if (i < n)
                    ++i;
            } else {
                valueStart = i;
                while (i < n && !isBlank(s[i]))
                    ++i;
                value = unescape(text.mid(valueStart, i - valueStart));
            }
        }
        if (key.isEmpty())
            continue;
        if (!attributes)
            attributes = new SMapStringToString();
        attributes->setAt(key, value);
    }
}

int SXmlTag::findEndTag(const SString& text, const SString& tagName, int start)
{
    const SString& ownName = tagName.isEmpty() ? name : tagName;
    SString endText = SString("</") + ownName + ">";
    SString openText = SString("<") + ownName;
    int e = start - 1;
    int o = start - 1;
    // Every start tag of the same name before the current end-tag candidate moves the
    // candidate on by one end tag; empty elements of that name have no end tag to skip.
    do {
        e = text.find(endText, e + 1, 1);
        for (;;) {
            o = text.find(openText, o + 1, 1);
            if (o == -1)
                break;
            int after = o + openText.getLength();
            int c = text.getAt(after);
            if (c != '>' && !isBlank(c))
                continue;
            int gt = findTagEnd(text, o);
            if (gt != -1 && text.getAt(gt - 1) == '/')
                continue;
            break;
        }
    } while (o != -1 && e != -1 && o < e);
    return e >= start ? e : -1;
}

int SXmlTag::parseContent(const SString& text, int start, int end)
{
    if (end == -1)
        end = text.getLength() - start;
    if (parsed)
        return end;
    int pos = start;
    SXmlTag* last = nullptr;
    while (pos >= 0 && pos < end) {
        int lt = text.find('<', pos);
        int gt = lt >= 0 ? findTagEnd(text, lt) : -1;
        if (lt < 0 || gt - lt <= 1 || lt >= end) {
            content = unescape(text.mid(pos, end - pos));
            pos = end;
        } else {
            SXmlTag* child = addChild(last);
            pos = child->parse(text, lt);
            last = child;
            if (pos > end)
                pos = -1;
        }
    }
    parsed = 1;
    if (firstChild)
        content = "";
    return pos;
}

SString SXmlTag::toString(const SString& indent) const
{
    if (!isValid())
        return SString();
    SString out = indent;
    out += "<";
    out.append(name);
    if (isSection()) {
        out.append(content);
        out += ">\r\n";
        return out;
    }
    if (attributes) {
        for (int i = 0; i < attributes->getCount(); ++i) {
            out += " ";
            out.append(attributes->getKeyAt(i));
            out += "=\"";
            out.append(escape(attributes->getValueAt(i)));
            out += "\"";
        }
    }
    out += ">";
    if (!parsed) {
        // A deferred body not yet asked for is written as it was read.
        out.append(content);
    } else if (firstChild) {
        out += "\r\n";
        SString childIndent = indent;
        childIndent += "\t";
        for (SXmlTag* child = firstChild; child; child = child->nextSibling)
            out.append(child->toString(childIndent));
        out.append(indent);
    } else {
        out.append(escape(content));
    }
    out += "</";
    out.append(name);
    out += ">\r\n";
    return out;
}

SString SXmlTag::escape(const SString& text)
{
    SString out;
    const char* s = text.getBuffer();
    int from = 0;
    for (int i = 0; i < text.getLength(); ++i) {
        const char* entity = nullptr;
        switch (s[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        default: continue;
        }
        SString piece;
        piece.assign(s + from, i - from);
        out.append(piece);
        out += entity;
        from = i + 1;
    }
    if (from == 0)
        return text;
    SString rest;
    rest.assign(s + from, text.getLength() - from);
    out.append(rest);
    return out;
}

SString SXmlTag::unescape(const SString& text)
{
    int amp = text.find('&', 0);
    if (amp < 0)
        return text;
    SString out = text.left(amp);
    int pos = amp;
    while (pos < text.getLength()) {
        amp = text.find('&', pos);
        if (amp < 0) {
            out.append(text.mid(pos));
            break;
        }
        out.append(text.mid(pos, amp - pos));
        int semicolon = text.find(';', amp);
        if (semicolon > amp + 1 && semicolon - amp <= 12 && decodeEntity(text.mid(amp + 1, semicolon - amp - 1), out)) {
            pos = semicolon + 1;
        } else {
            out += '&';
            pos = amp + 1;
        }
    }
    return out;
}
