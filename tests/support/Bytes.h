// Bytes as strings for the device tests: random images, and memory blocks and texts byte for byte.
#pragma once

#include <random>
#include <string>

#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SString.h"

namespace testsupport {

// The same bytes for the same seed on every run.
inline std::string randomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

inline std::string bytesOf(const SMem& mem)
{
    return std::string(reinterpret_cast<const char*>(mem.getBuffer()), static_cast<size_t>(mem.getSize()));
}

inline std::string bytesOf(const SString& text)
{
    return std::string(text.getBuffer(), static_cast<size_t>(text.getLength()));
}

inline SMem memOf(const std::string& bytes)
{
    SMem mem(0);
    mem.append(bytes.data(), static_cast<int>(bytes.size()));
    return mem;
}

}  // namespace testsupport
