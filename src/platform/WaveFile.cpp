// RIFF/WAVE reader: walks the chunks, checks the format chunk, keeps the data chunk's frames.
#include "platform/WaveFile.h"

#include <cerrno>
#include <cstring>

#include "platform/FileBytes.h"

namespace platform {

namespace {

// Turns a wave file held in memory into a sound description plus whole frames. The chunk walk
// hands the format chunk to a checker that fills the caller's struct, and only remembers where the
// first data chunk lies. Samples are copied after the walk, once both chunks have been found, so
// the two may come in either order.
constexpr uint16_t tagPcm = 1;
constexpr uint16_t tagFloat = 3;
constexpr uint16_t tagALaw = 6;
constexpr uint16_t tagMuLaw = 7;
constexpr uint16_t tagExtensible = 0xFFFE;
// Larger files are no sounds a program plays from its resources.
constexpr size_t maxFileBytes = 256 * 1024 * 1024;

uint16_t u16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t u32(const uint8_t* p)
{
    // Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24
    // would overflow a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The caller must have size readable bytes at chunk. Fields are stored before they are checked, so
// a failure leaves sound partly filled.
int readFormat(const uint8_t* chunk, uint32_t size, WaveSound* sound)
{
    if (size < 16)
        return EINVAL;
    uint16_t tag = u16(chunk);
    sound->channels = u16(chunk + 2);
    sound->sampleRate = static_cast<int>(u32(chunk + 4));
    sound->frameBytes = u16(chunk + 12);
    sound->bitsPerSample = u16(chunk + 14);
    if (tag == tagExtensible) {
        // The real tag opens the sub-format GUID.
        if (size < 40)
            return EINVAL;
        tag = u16(chunk + 24);
    }
    if (sound->channels < 1 || sound->channels > 32 || sound->sampleRate < 1 || sound->sampleRate > 768000)
        return EINVAL;
    int bits = sound->bitsPerSample;
    switch (tag) {
    case tagPcm:
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return ENOTSUP;
        sound->encoding = WaveEncoding::Pcm;
        break;
    case tagFloat:
        if (bits != 32 && bits != 64)
            return ENOTSUP;
        sound->encoding = WaveEncoding::Float;
        break;
    case tagALaw:
    case tagMuLaw:
        if (bits != 8)
            return ENOTSUP;
        sound->encoding = tag == tagALaw ? WaveEncoding::ALaw : WaveEncoding::MuLaw;
        break;
    default:
        return ENOTSUP;
    }
    // Stereo at 16 bits must give 2 * 16 / 8 = 4. A match also rules out a zero frame size, which
    // readWaveFile later divides by.
    return sound->frameBytes == sound->channels * bits / 8 ? 0 : EINVAL;
}

}  // namespace

int readWaveFile(const char* path, WaveSound* sound)
{
    if (!path || !sound)
        return EINVAL;
    std::vector<uint8_t> bytes;
    if (int failure = readFileBytes(path, maxFileBytes, &bytes))
        return failure;
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return EINVAL;

    bool haveFormat = false;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    for (size_t position = 12; position + 8 <= size;) {
        const uint8_t* chunk = data + position + 8;
        size_t chunkSize = u32(data + position + 4);
        size_t available = size - position - 8;
        if (std::memcmp(data + position, "fmt ", 4) == 0) {
            if (chunkSize > available)
                return EINVAL;
            if (int failure = readFormat(chunk, static_cast<uint32_t>(chunkSize), sound))
                return failure;
            haveFormat = true;
        } else if (std::memcmp(data + position, "data", 4) == 0 && !samples) {
            samples = chunk;
            sampleBytes = chunkSize < available ? chunkSize : available;
        }
        // Ends the walk at a chunk that reaches or overruns the end of the file. Past here
        // chunkSize is below available, so even with the pad byte position cannot exceed size.
        if (chunkSize >= available)
            break;
        // Chunks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        position += 8 + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat || !samples)
        return EINVAL;
    // Drops a trailing partial frame: 10 bytes at 4 per frame keep 8.
    sampleBytes -= sampleBytes % static_cast<size_t>(sound->frameBytes);
    sound->samples.assign(samples, samples + sampleBytes);
    return 0;
}

}  // namespace platform
