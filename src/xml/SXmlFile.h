// An XML document loaded from a file of plain XML text or of LZSS-compressed XML.
#pragma once

#include "xml/SXmlData.h"

class SXmlFile : public SXmlData {
public:
    SXmlFile();

    const char* className() const override { return "SXmlFile"; }
    ~SXmlFile() override;

    // A file with the extension "xml" is read as text, any other one is decompressed first.
    // 1 or more (the position after the root element) when the document was read whole; 0 when
    // the document had a root already, or the file is missing, unreadable, not decompressible
    // or broken: then the error text says why and the document holds no tree.
    int load(const SString& path);
};
