// An XML document: an optional prolog and one root element.
#include "xml/SXmlData.h"

SXmlData::SXmlData() = default;

SXmlData::~SXmlData()
{
    delete root;
}

int SXmlData::parse(const SString& text)
{
    if (root)
        return 0;
    int pos = 0;
    // Only a "<?" before every other tag is the prolog; later ones belong to the body.
    int start = text.find("<?", 0);
    if (start >= 0 && start == text.find('<', 0)) {
        int end = text.find("?>", start);
        if (end > start) {
            prolog = text.mid(start, end + 2 - start);
            pos = end + 2;
        }
    }
    root = new SXmlTag(nullptr, nullptr);
    pos = root->parse(text, pos);
    // Comments, a doctype or processing instructions in front of the root element are passed
    // over: the root is the document's element, never a section before it.
    while (pos > 0 && root->isSection()) {
        delete root;
        root = new SXmlTag(nullptr, nullptr);
        pos = root->parse(text, pos);
    }
    return pos;
}

SXmlTag* SXmlData::getRoot()
{
    if (!root)
        root = new SXmlTag(nullptr, nullptr);
    return root;
}

SXmlTag* SXmlData::getTag(const SString& name, int n)
{
    SXmlTag* tag = getRoot();
    if (tag->getName() == name)
        return tag;
    return tag->getChild(name, n);
}

SString SXmlData::toString() const
{
    SString out;
    if (!prolog.isEmpty()) {
        out.append(prolog);
        out += "\r\n";
    }
    if (root)
        out.append(root->toString(SString()));
    return out;
}

void SXmlData::clear()
{
    delete root;
    root = nullptr;
    prolog = "";
}

SXmlData& SXmlData::operator=(const SXmlData& other)
{
    if (this != &other)
        parse(other.toString());
    return *this;
}
