// Fuzzes the number list's readers: free-form parsing with and without its check, size shares
// of any total, and splitting; every list that comes out joins and splits back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "KIV_UTIL/SNumList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Four bytes of total, then the text.
    if (size < 4)
        return 0;
    int32_t total;
    std::memcpy(&total, data, 4);
    SString text = SString::fromBytes(reinterpret_cast<const char*>(data) + 4, int(size - 4));

    SNumList list;
    SString error;
    list.parse(text, 1, &error);
    list.parse(text, 0, nullptr);
    list.parseSizes(total, text);
    list.split(text, ",");

    SNumList again;
    if (again.split(list.join(","), ",") != list.getCount())
        std::abort();
    for (int i = 0; i < list.getCount(); ++i)
        if (again.getAt(i) != list.getAt(i))
            std::abort();
    return 0;
}
