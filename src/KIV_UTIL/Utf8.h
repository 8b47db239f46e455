// Minimal UTF-8 decoding and encoding, independent of the C locale.
#pragma once

namespace utf8 {

// Decodes the character at text (at most available bytes) into *codePoint and returns the
// bytes it takes (1..4). A malformed sequence takes one byte and gives U+FFFD.
int decode(const char* text, int available, unsigned int* codePoint);

// Writes the UTF-8 form of codePoint into out (4 bytes room) and returns its byte count.
int encode(unsigned int codePoint, char* out);

}  // namespace utf8
