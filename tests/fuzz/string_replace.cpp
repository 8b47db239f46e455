// Fuzzes SString search and replace against the same operations on std::string.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "KIV_UTIL/SString.h"

namespace {

std::string bytes(const SString& text)
{
    return std::string(text.getBuffer(), size_t(text.getLength()));
}

SString fromBytes(const std::string& text)
{
    return SString::fromBytes(text.data(), int(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two length bytes, then the search text, the replacement and the text searched.
    if (size < 2)
        return 0;
    std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
    size_t whatLength = data[0] % 16 < input.size() ? data[0] % 16 : input.size();
    std::string what = input.substr(0, whatLength);
    size_t withLength = data[1] % 16 < input.size() - whatLength ? data[1] % 16 : input.size() - whatLength;
    std::string with = input.substr(whatLength, withLength);
    std::string hay = input.substr(whatLength + withLength);

    SString text = fromBytes(hay);
    if (!what.empty()) {
        size_t hit = hay.find(what);
        if (text.find(fromBytes(what)) != (hit == std::string::npos ? -1 : int(hit)))
            std::abort();
        size_t last = hay.rfind(what);
        if (text.findReverse(fromBytes(what)) != (last == std::string::npos ? -1 : int(last)))
            std::abort();
    }
    text.find(fromBytes(what), data[0] % 8, 1);
    text.findReverse(fromBytes(what), -int(data[1] % 8), 1);

    std::string expected;
    int count = 0;
    if (!what.empty()) {
        size_t from = 0;
        for (size_t at = hay.find(what); at != std::string::npos; at = hay.find(what, from)) {
            expected += hay.substr(from, at - from) + with;
            from = at + what.size();
            ++count;
        }
        expected += hay.substr(from);
    } else {
        expected = hay;
    }
    if (text.replace(fromBytes(what), fromBytes(with), 0) != count || bytes(text) != expected)
        std::abort();

    // Repeated replacement ends when each step shortens the text.
    if (with.size() < what.size()) {
        SString repeated = fromBytes(hay);
        repeated.replace(fromBytes(what), fromBytes(with), 1);
        if (!what.empty() && bytes(repeated).find(what) != std::string::npos)
            std::abort();
    }
    return 0;
}
