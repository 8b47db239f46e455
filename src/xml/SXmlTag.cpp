// One element of an XML tree, with the small parser that builds it and the writer that prints it.
#include "xml/SXmlTag.h"

#include <cstring>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/Utf8.h"

namespace {

// Deeper documents are refused: the tree's destructor and writer recurse once per level.
constexpr int maxDepth = 256;

bool isBlank(int c)
{
    return c >= 0 && c <= 32;
}

// "<!" and "<?" open sections (comments, declarations, processing instructions), not elements.
bool opensSection(int c)
{
    return c == '!' || c == '?';
}

bool startsAt(const SString& text, int pos, const char* literal)
{
    int n = int(std::strlen(literal));
    return pos >= 0 && pos + n <= text.getLength() && std::memcmp(text.getBuffer() + pos, literal, size_t(n)) == 0;
}

// Position of literal in text[from..end), or -1.
int findLiteral(const SString& text, int from, int end, const char* literal)
{
    if (from >= end)
        return -1;
    const void* hit = memmem(text.getBuffer() + from, size_t(end - from), literal, std::strlen(literal));
    return hit ? int(static_cast<const char*>(hit) - text.getBuffer()) : -1;
}

// Position of the ">" that ends the markup opened at lt, -1 when it does not end before end.
// Comments end at "-->", CDATA at "]]>", processing instructions at "?>"; quoted attribute
// values and a declaration's bracketed part may hold ">".
int findTagEnd(const SString& text, int lt, int end)
{
    if (startsAt(text, lt, "<!--")) {
        int close = findLiteral(text, lt + 4, end, "-->");
        return close < 0 ? -1 : close + 2;
    }
    if (startsAt(text, lt, "<![CDATA[")) {
        int close = findLiteral(text, lt + 9, end, "]]>");
        return close < 0 ? -1 : close + 2;
    }
    if (startsAt(text, lt, "<?")) {
        int close = findLiteral(text, lt + 2, end, "?>");
        return close < 0 ? -1 : close + 1;
    }
    const char* s = text.getBuffer();
    bool declaration = startsAt(text, lt, "<!");
    int brackets = 0;
    char quote = 0;
    for (int i = lt + 1; i < end; ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (declaration && c == '[') {
            ++brackets;
        } else if (declaration && c == ']' && brackets > 0) {
            --brackets;
        } else if (c == '>' && brackets == 0) {
            return i;
        }
    }
    return -1;
}

// A "<" followed by a blank, by ">" or by nothing opens no markup and stands for itself.
bool isLoneBracket(const SString& text, int lt)
{
    return lt + 1 >= text.getLength() || isBlank(text.getAt(lt + 1)) || text.getAt(lt + 1) == '>';
}

// Names of elements and attributes: no blanks and none of the bytes that delimit markup, so
// that every name the parser takes is written back and read again as the same name.
bool isName(const SString& text)
{
    if (text.isEmpty())
        return false;
    for (int i = 0; i < text.getLength(); ++i) {
        int c = text.getAt(i);
        if (isBlank(c) || std::strchr("<>/\"'=&", c))
            return false;
    }
    return true;
}

// The name of the end tag text[lt..gt]: "</name >" gives "name".
SString endTagName(const SString& text, int lt, int gt)
{
    SString endName = text.mid(lt + 2, gt - lt - 2);
    endName.trimRight();
    return endName;
}

bool isEntityCharacter(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#';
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
    out.append(SString::fromBytes(bytes, utf8::encode(unsigned(code), bytes)));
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
    content = "";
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
    int length = text.getLength();
    int lt = text.find('<', pos);
    int gt = lt >= 0 ? findTagEnd(text, lt, length) : -1;
    if (gt - lt <= 1 || text.getAt(lt + 1) == '/')
        return -1;
    if (opensSection(text.getAt(lt + 1))) {
        readSection(text, lt, gt);
        return gt + 1;
    }
    if (!parseStartTag(text, lt, gt + 1))
        return -1;
    if (text.getAt(gt - 1) == '/') {
        parsed = 1;
        return gt + 1;
    }
    if (isDeferred())
        return readDeferred(text, gt + 1);
    return scanBody(text, gt + 1, length, true);
}

void SXmlTag::readSection(const SString& text, int lt, int gt)
{
    // The text is kept as written, so that the writer gives it back: "<" + name + content + ">".
    int i = lt + 1;
    if (startsAt(text, lt, "<!--")) {
        i = lt + 4;
    } else {
        ++i;
        while (i < gt && !isBlank(text.getAt(i)) && text.getAt(i) != '?')
            ++i;
    }
    name = text.mid(lt + 1, i - lt - 1);
    content = text.mid(i, gt - i);
    parsed = 1;
}

int SXmlTag::isDeferred() const
{
    return attributes && getAttribute("parseOnlyWhenUse") == "1" ? 1 : 0;
}

int SXmlTag::readDeferred(const SString& text, int bodyStart)
{
    int end = findEndTag(text, "", bodyStart);
    if (end == -1) {
        SString parentName = parent ? parent->name : SString();
        debug.print(SString("SXmlTag::parse(..) findEndTag(..)=-1 bei ") + name + " in " + parentName);
        return -1;
    }
    content = text.mid(bodyStart, end - bodyStart);
    parsed = 0;
    return findTagEnd(text, end, text.getLength()) + 1;
}

// One pass over the body: text, CDATA and sections go to the open element, start tags open
// children, end tags close them. Every byte is looked at once, so time grows with the input.
int SXmlTag::scanBody(const SString& text, int pos, int end, bool untilEndTag)
{
    struct Open {
        SXmlTag* tag;
        SXmlTag* last;
        // Text beside a child element is dropped, so it is not collected either.
        bool dropsText;
    };
    std::vector<Open> open{{this, nullptr, false}};
    const char* s = text.getBuffer();
    // A broken body keeps what was built; each open element still gets its content settled.
    auto broken = [&open](const SString& why) {
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            it->tag->finishBody();
        if (!why.isEmpty())
            debug.print(why);
        return -1;
    };
    parsed = 1;
    while (pos < end) {
        int lt = text.find('<', pos);
        if (lt < 0 || lt >= end)
            lt = end;
        if (lt > pos && !open.back().dropsText)
            open.back().tag->content.append(unescape(text.mid(pos, lt - pos)));
        if (lt >= end)
            break;
        SXmlTag* current = open.back().tag;
        // A lone "<" is text.
        if (isLoneBracket(text, lt)) {
            current->content.append(SString::fromBytes(s + lt, 1));
            pos = lt + 1;
            continue;
        }
        int gt = findTagEnd(text, lt, end);
        if (gt < 0)
            return broken(SString("SXmlTag::parse(..) unvollständiges Tag in ") + current->name);
        pos = gt + 1;
        if (s[lt + 1] == '/') {
            if (open.size() == 1 && !untilEndTag)
                return broken(SString("SXmlTag::parse(..) überzähliges Ende-Tag in ") + name);
            if (endTagName(text, lt, gt).compare(current->name, 1) != 0)
                return broken(SString("SXmlTag::parse(..) findEndTag(..)=-1 bei ") + current->name + " in " +
                              (current->parent ? current->parent->name : SString()));
            current->finishBody();
            open.pop_back();
            if (open.empty())
                return pos;
            continue;
        }
        if (startsAt(text, lt, "<![CDATA[")) {
            current->content.append(SString::fromBytes(s + lt + 9, gt - 2 - (lt + 9)));
            continue;
        }
        SXmlTag* child = current->addChild(open.back().last);
        open.back().last = child;
        if (opensSection(s[lt + 1])) {
            child->readSection(text, lt, gt);
            continue;
        }
        if (!child->parseStartTag(text, lt, gt + 1))
            return broken(SString("SXmlTag::parse(..) Tag ohne Namen in ") + current->name);
        open.back().dropsText = true;
        if (s[gt - 1] == '/') {
            child->parsed = 1;
            continue;
        }
        if (child->isDeferred()) {
            pos = child->readDeferred(text, pos);
            if (pos < 0)
                return broken(SString());
            continue;
        }
        if (int(open.size()) >= maxDepth)
            return broken(SString("SXmlTag::parse(..) zu tief verschachtelt bei ") + child->name);
        open.push_back({child, nullptr, false});
    }
    if (untilEndTag || open.size() > 1)
        return broken(SString("SXmlTag::parse(..) findEndTag(..)=-1 bei ") + open.back().tag->name + " in " +
                      (open.back().tag->parent ? open.back().tag->parent->name : SString()));
    finishBody();
    return end;
}

// Text beside comments and processing instructions is the element's content; beside child
// elements, or when it is only blanks between sections, it is dropped.
void SXmlTag::finishBody()
{
    parsed = 1;
    if (!firstChild)
        return;
    bool onlySections = true;
    for (SXmlTag* child = firstChild; child && onlySections; child = child->nextSibling)
        onlySections = child->isSection();
    bool blank = true;
    for (int i = 0; i < content.getLength() && blank; ++i)
        blank = isBlank(content.getAt(i));
    if (!onlySections || blank)
        content = "";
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
    if (restEnd > i && s[restEnd - 1] == '/')
        --restEnd;
    if (!isName(name))
        return 0;
    return restEnd > i ? parseAttributes(text.mid(i, restEnd - i)) : 1;
}

int SXmlTag::parseAttributes(const SString& text)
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
        if (!isName(key))
            return 0;
        if (!attributes)
            attributes = new SMapStringToString();
        attributes->setAt(key, value);
    }
    return 1;
}

// Counts start and end tags of the name (in any letter case) in one pass; sections and
// CDATA are passed over whole.
int SXmlTag::findEndTag(const SString& text, const SString& tagName, int start)
{
    const SString& ownName = tagName.isEmpty() ? name : tagName;
    int length = text.getLength();
    int n = ownName.getLength();
    int depth = 0;
    for (int lt = text.find('<', start); lt >= 0; lt = text.find('<', lt + 1)) {
        if (isLoneBracket(text, lt))
            continue;
        int gt = findTagEnd(text, lt, length);
        if (gt < 0)
            return -1;
        int c = text.getAt(lt + 1);
        if (c == '/') {
            if (endTagName(text, lt, gt).compare(ownName, 1) == 0 && depth-- == 0)
                return lt;
        } else if (!opensSection(c) && text.mid(lt + 1, n).compare(ownName, 1) == 0) {
            int after = text.getAt(lt + 1 + n);
            if ((after == '>' || after == '/' || isBlank(after)) && text.getAt(gt - 1) != '/')
                ++depth;
        }
        lt = gt;
    }
    return -1;
}

int SXmlTag::parseContent(const SString& text, int start, int end)
{
    if (end == -1)
        end = text.getLength();
    if (parsed)
        return end;
    return scanBody(text, start, end, false);
}

SString SXmlTag::toString(const SString& indent) const
{
    if (!isValid())
        return SString();
    std::string out;
    writeTo(out, std::string(indent.getBuffer(), size_t(indent.getLength())), 0);
    return SString::fromBytes(out.data(), int(out.size()));
}

void SXmlTag::writeTo(std::string& out, const std::string& indent, int depth) const
{
    auto bytes = [&out](const SString& text) { out.append(text.getBuffer(), size_t(text.getLength())); };
    out += indent;
    out.append(size_t(depth), '\t');
    out += '<';
    bytes(name);
    if (isSection()) {
        bytes(content);
        out += ">\r\n";
        return;
    }
    if (attributes) {
        for (int i = 0; i < attributes->getCount(); ++i) {
            out += ' ';
            bytes(attributes->getKeyAt(i));
            out += "=\"";
            bytes(escape(attributes->getValueAt(i)));
            out += '"';
        }
    }
    out += '>';
    bool onlySections = true;
    for (SXmlTag* child = firstChild; child && onlySections; child = child->nextSibling)
        onlySections = child->isSection();
    if (!parsed) {
        // A deferred body not yet asked for is written as it was read.
        bytes(content);
    } else if (firstChild && (content.isEmpty() || !onlySections)) {
        out += "\r\n";
        for (SXmlTag* child = firstChild; child; child = child->nextSibling)
            child->writeTo(out, indent, depth + 1);
        out += indent;
        out.append(size_t(depth), '\t');
    } else {
        // Text with comments or processing instructions beside it stays on one line with them.
        bytes(escape(content));
        for (SXmlTag* child = firstChild; child; child = child->nextSibling) {
            out += '<';
            bytes(child->name);
            bytes(child->content);
            out += '>';
        }
    }
    out += "</";
    bytes(name);
    out += ">\r\n";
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
        out.append(SString::fromBytes(s + from, i - from));
        out += entity;
        from = i + 1;
    }
    if (from == 0)
        return text;
    out.append(SString::fromBytes(s + from, text.getLength() - from));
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
        // The body runs over name and number characters only, so a reference may be as long as
        // its leading zeros make it and a stray "&" costs no search to the end of the text.
        int semicolon = amp + 1;
        while (semicolon < text.getLength() && isEntityCharacter(text.getAt(semicolon)))
            ++semicolon;
        if (semicolon < text.getLength() && text.getAt(semicolon) == ';' && semicolon > amp + 1 &&
            decodeEntity(text.mid(amp + 1, semicolon - amp - 1), out)) {
            pos = semicolon + 1;
        } else {
            out += '&';
            pos = amp + 1;
        }
    }
    return out;
}
