// For the sound tests: small RIFF/WAVE files (chunks as given, or a plain 16-bit PCM sound) and waiting on playback.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/WaitUntil.h"

namespace wavefixture {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void put32(Bytes& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A chunk whose size field may claim more than it holds; odd sizes get their pad byte.
inline Bytes chunk(const char* id, const Bytes& body, int64_t claimedSize = -1)
{
    Bytes out(id, id + 4);
    put32(out, static_cast<uint32_t>(claimedSize < 0 ? body.size() : claimedSize));
    out.insert(out.end(), body.begin(), body.end());
    if (claimedSize < 0 && (body.size() & 1))
        out.push_back(0);
    return out;
}

inline Bytes format(unsigned tag, unsigned channels, uint32_t rate, unsigned bits, unsigned blockAlign = 0)
{
    if (blockAlign == 0)
        blockAlign = channels * bits / 8;
    Bytes out;
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * blockAlign);
    put16(out, blockAlign);
    put16(out, bits);
    return out;
}

inline Bytes riff(const std::vector<Bytes>& chunks, const char* kind = "WAVE")
{
    Bytes body(kind, kind + 4);
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return chunk("RIFF", body, static_cast<int64_t>(body.size()));
}

inline void write(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// frames 16-bit mono samples at 8000 Hz, each of the given value.
inline Bytes samples(int frames, int16_t value)
{
    Bytes out;
    for (int i = 0; i < frames; ++i)
        put16(out, static_cast<uint16_t>(value));
    return out;
}

inline Bytes monoSound(int frames, int16_t value)
{
    return riff({chunk("fmt ", format(1, 1, 8000, 16)), chunk("data", samples(frames, value))});
}

inline Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using testsupport::waitUntil;

}  // namespace wavefixture
