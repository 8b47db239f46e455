// The RIFF/WAVE reader on small files written here: formats, chunk walking, damaged files.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <unistd.h>

#include "platform/WaveFile.h"
#include "support/WaveFixture.h"

namespace {

using namespace wavefixture;

class WaveFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(mkdtemp(folder), nullptr); }
    void TearDown() override
    {
        unlink(path().c_str());
        rmdir(folder);
    }
    std::string path() const { return std::string(folder) + "/klang.wav"; }
    int read(const Bytes& bytes, platform::WaveSound* sound)
    {
        write(path(), bytes);
        return platform::readWaveFile(path().c_str(), sound);
    }
    char folder[24] = "/tmp/wavefileXXXXXX";
};

TEST_F(WaveFileTest, ReadsTheFormatAndWholeFramesOfTheDataChunk)
{
    Bytes extensible = format(0xFFFE, 2, 44100, 24);
    put16(extensible, 22);
    put16(extensible, 24);
    put32(extensible, 3);
    put16(extensible, 1);  // sub-format: PCM
    extensible.resize(40, 0);

    struct Case {
        const char* what;
        Bytes file;
        platform::WaveEncoding encoding;
        int channels, rate, bits, frameBytes;
        size_t sampleBytes;
    } cases[] = {
        {"16-bit mono", monoSound(5, 7), platform::WaveEncoding::Pcm, 1, 8000, 16, 2, 10},
        {"8-bit stereo, odd chunk before fmt",
         riff({chunk("LIST", Bytes{1, 2, 3}), chunk("fmt ", format(1, 2, 11025, 8)), chunk("data", Bytes(6, 0x80))}),
         platform::WaveEncoding::Pcm, 2, 11025, 8, 2, 6},
        {"data before fmt", riff({chunk("data", samples(3, 1)), chunk("fmt ", format(1, 1, 8000, 16))}),
         platform::WaveEncoding::Pcm, 1, 8000, 16, 2, 6},
        {"extensible 24-bit", riff({chunk("fmt ", extensible), chunk("data", Bytes(12, 0))}), platform::WaveEncoding::Pcm,
         2, 44100, 24, 6, 12},
        {"float", riff({chunk("fmt ", format(3, 1, 48000, 32)), chunk("data", Bytes(8, 0))}),
         platform::WaveEncoding::Float, 1, 48000, 32, 4, 8},
        {"mu-law", riff({chunk("fmt ", format(7, 1, 8000, 8)), chunk("data", Bytes(4, 0xFF))}),
         platform::WaveEncoding::MuLaw, 1, 8000, 8, 1, 4},
        {"data cut short keeps whole frames",
         riff({chunk("fmt ", format(1, 1, 8000, 16)), chunk("data", Bytes{1, 2, 3, 4, 5}, 1000)}),
         platform::WaveEncoding::Pcm, 1, 8000, 16, 2, 4},
        {"data of half a frame", riff({chunk("fmt ", format(1, 2, 8000, 16)), chunk("data", Bytes(6, 0))}),
         platform::WaveEncoding::Pcm, 2, 8000, 16, 4, 4},
    };
    for (const Case& c : cases) {
        platform::WaveSound sound;
        ASSERT_EQ(read(c.file, &sound), 0) << c.what;
        EXPECT_EQ(sound.encoding, c.encoding) << c.what;
        EXPECT_EQ(sound.channels, c.channels) << c.what;
        EXPECT_EQ(sound.sampleRate, c.rate) << c.what;
        EXPECT_EQ(sound.bitsPerSample, c.bits) << c.what;
        EXPECT_EQ(sound.frameBytes, c.frameBytes) << c.what;
        EXPECT_EQ(sound.samples.size(), c.sampleBytes) << c.what;
    }

    platform::WaveSound sound;
    ASSERT_EQ(read(riff({chunk("fmt ", format(1, 1, 8000, 16)), chunk("data", Bytes{1, 2, 3, 4, 5}, 1000)}), &sound), 0);
    EXPECT_EQ(sound.samples, (Bytes{1, 2, 3, 4}));
}

TEST_F(WaveFileTest, RefusesWhatIsNoPlayableWave)
{
    Bytes shortFormat = format(1, 1, 8000, 16);
    shortFormat.resize(14);
    struct Case {
        const char* what;
        Bytes file;
        int error;
    } cases[] = {
        {"empty file", Bytes{}, EINVAL},
        {"no RIFF", Bytes(40, 'x'), EINVAL},
        {"RIFF but no WAVE", riff({chunk("fmt ", format(1, 1, 8000, 16))}, "AVI "), EINVAL},
        {"no fmt", riff({chunk("data", samples(4, 0))}), EINVAL},
        {"no data", riff({chunk("fmt ", format(1, 1, 8000, 16))}), EINVAL},
        {"fmt too short", riff({chunk("fmt ", shortFormat), chunk("data", samples(4, 0))}), EINVAL},
        {"fmt cut off", riff({chunk("fmt ", format(1, 1, 8000, 16), 40)}), EINVAL},
        {"wrong block size", riff({chunk("fmt ", format(1, 2, 8000, 16, 3)), chunk("data", samples(4, 0))}), EINVAL},
        {"no channels", riff({chunk("fmt ", format(1, 0, 8000, 16, 2)), chunk("data", samples(4, 0))}), EINVAL},
        {"rate 0", riff({chunk("fmt ", format(1, 1, 0, 16)), chunk("data", samples(4, 0))}), EINVAL},
        {"ADPCM", riff({chunk("fmt ", format(2, 1, 8000, 4, 256)), chunk("data", samples(4, 0))}), ENOTSUP},
        {"12-bit PCM", riff({chunk("fmt ", format(1, 1, 8000, 12, 2)), chunk("data", samples(4, 0))}), ENOTSUP},
    };
    for (const Case& c : cases) {
        platform::WaveSound sound;
        EXPECT_EQ(read(c.file, &sound), c.error) << c.what;
    }
    platform::WaveSound sound;
    EXPECT_EQ(platform::readWaveFile((std::string(folder) + "/fehlt.wav").c_str(), &sound), ENOENT);
}

}  // namespace
