// Reading a whole file into memory, with a limit on its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Appends the file's bytes; 0, or an errno value: that of opening it, EFBIG when it holds more
// than maxBytes, EIO when reading fails.
int readFileBytes(const char* path, size_t maxBytes, std::vector<uint8_t>* bytes);

}  // namespace platform
