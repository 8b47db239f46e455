// Reading RIFF/WAVE sound files: the sample format and the frames of the data chunk.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

enum class WaveEncoding { Pcm, Float, ALaw, MuLaw };

struct WaveSound {
    WaveEncoding encoding = WaveEncoding::Pcm;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int frameBytes = 0;
    std::vector<uint8_t> samples;  // whole frames only, little-endian as stored
};

// 0 when path holds a playable wave, else an errno value: that of opening or reading the file,
// EINVAL for a file that is no RIFF/WAVE file or whose format is damaged, ENOTSUP for an encoding
// other than integer PCM, float, A-law and mu-law. A data chunk cut short keeps what is there.
int readWaveFile(const char* path, WaveSound* sound);

}  // namespace platform
