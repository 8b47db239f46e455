// An XML document: an optional prolog and one root element.
#pragma once

#include "KIV_UTIL/SString.h"
#include "xml/SXmlTag.h"

class SXmlData {
public:
    SXmlData();
    SXmlData(const SXmlData&) = delete;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SXmlData"; }
    virtual ~SXmlData();

    // Reads prolog and root; 0 when the document has a root already, -1 when the root is broken.
    int parse(const SString& text);
    SXmlTag* getRoot();
    SXmlTag* getTag(const SString& name, int n);
    SXmlTag* getTag(const SString& name) { return getTag(name, 1); }
    SString toString() const;
    void clear();
    SXmlData& operator=(const SXmlData& other);

    const SString& getErrorText() const { return errorText; }
    const SString& getProlog() const { return prolog; }

protected:
    SString errorText;
    SXmlTag* root = nullptr;
    SString prolog;
};
