// Fuzzes the XML parser and writer: a document that parses is written, the text parses again
// and writes the same; deferred bodies are then parsed through queries. Character references
// built from the input must decode, however many leading zeros they carry.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KIV_UTIL/Utf8.h"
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

// A numeric character reference, written with as many leading zeros as the input asks, decodes to
// its character wherever it stands.
void checkReference(const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    unsigned code = (unsigned(data[0]) << 16 | unsigned(data[1]) << 8 | data[2]) % 0x110000;
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
        return;
    bool hex = data[3] & 0x80;
    char number[16];
    std::snprintf(number, sizeof number, hex ? "x%X" : "%u", code);
    std::string reference = "&#";
    if (hex)
        reference += 'x';
    reference += std::string(data[3] & 0x3F, '0') + (number + (hex ? 1 : 0)) + ";";
    std::string document = "<r v=\"" + reference + "\">" + reference + "</r>";
    SXmlData parsed;
    if (parsed.parse(SString::fromBytes(document.data(), int(document.size()))) <= 0)
        std::abort();
    char encoded[4];
    std::string expected(encoded, size_t(utf8::encode(code, encoded)));
    SString content = parsed.getRoot()->getContent();
    SString attribute = parsed.getRoot()->getAttribute("v");
    if (std::string(content.getBuffer(), content.getLength()) != expected ||
        std::string(attribute.getBuffer(), attribute.getLength()) != expected)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkReference(data, size);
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
