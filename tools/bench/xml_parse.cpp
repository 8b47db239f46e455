// Times the XML parser and writer on an 8 MB flat document of distinct names and on a deep one.
#include <chrono>
#include <cstdio>
#include <string>

#include "xml/SXmlData.h"

namespace {

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Milliseconds of the parse; writeMs gets those of the writing.
double millisecondsFor(const std::string& text, int& result, size_t& written, double& writeMs)
{
    SString input = SString::fromBytes(text.data(), int(text.size()));
    auto start = std::chrono::steady_clock::now();
    SXmlData data;
    result = data.parse(input);
    double parseMs = since(start);
    start = std::chrono::steady_clock::now();
    written = size_t(data.toString().getLength());
    writeMs = since(start);
    return parseMs;
}

}  // namespace

int main()
{
    std::string flat = "<?xml version=\"1.0\"?>\n<db>\n";
    for (int i = 0; flat.size() < 8u * 1024 * 1024; ++i)
        flat += "  <part" + std::to_string(i) + " id=\"" + std::to_string(i) + "\">Wert " + std::to_string(i) +
                "</part" + std::to_string(i) + ">\n";
    flat += "</db>\n";
    std::string deep;
    for (int i = 0; i < 256; ++i)
        deep += "<e" + std::to_string(i) + ">";
    for (int i = 255; i >= 0; --i)
        deep += "</e" + std::to_string(i) + ">";

    int result = 0;
    size_t written = 0;
    double writeMs = 0;
    double deepMs = millisecondsFor(deep, result, written, writeMs);
    std::printf("deep (256 levels): parse %d in %.1f ms, %zu bytes written in %.1f ms\n", result, deepMs, written,
                writeMs);
    double flatMs = millisecondsFor(flat, result, written, writeMs);
    std::printf("flat (%zu bytes): parse %d, %zu bytes written in %.1f ms\n", flat.size(), result, written, writeMs);
    std::printf("parse of 8 MB flat XML: %.1f ms\n", flatMs);
    return result > 0 ? 0 : 1;
}
