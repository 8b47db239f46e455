// Fuzzes the XML parser and writer: a document that parses is written, the text parses again
// and writes the same; deferred bodies are then parsed through queries.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "xml/SXmlData.h"

namespace {

// Asks every element for its children, which parses deferred bodies.
void walk(SXmlTag* tag, int depth)
{
    if (depth > 300)
        return;
    for (SXmlTag* child = tag->getFirstChild(); child->isValid(); child = child->getNextSibling()) {
        child->getContent();
        walk(child, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SString text = SString::fromBytes(reinterpret_cast<const char*>(data), int(size));
    SXmlData first;
    if (first.parse(text) <= 0)
        return 0;
    SString written = first.toString();
    SXmlData second;
    if (second.parse(written) <= 0)
        std::abort();
    SString again = second.toString();
    if (again.getLength() != written.getLength() ||
        std::string(again.getBuffer(), again.getLength()) != std::string(written.getBuffer(), written.getLength()))
        std::abort();
    walk(first.getRoot(), 0);
    first.toString();
    return 0;
}
