// Playing waves into ALSA's file sink (no sound card needed): frames, repetition, stopping, failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/WavePlayer.h"
#include "support/WaveFixture.h"

namespace {

using namespace wavefixture;

class WavePlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(mkdtemp(folder), nullptr);
        setenv("PENDRIX_SOUND_DEVICE", ("file:FILE=" + file("out.raw") + ",FORMAT=raw").c_str(), 1);
        write(file("kurz.wav"), monoSound(400, 0x1234));
    }
    void TearDown() override
    {
        PlaySound(nullptr, nullptr, 0);
        unsetenv("PENDRIX_SOUND_DEVICE");
        for (const char* name : {"out.raw", "kurz.wav", "lang.wav", "kaputt.wav"})
            unlink(file(name).c_str());
        rmdir(folder);
    }
    std::string file(const char* name) const { return std::string(folder) + "/" + name; }
    char folder[24] = "/tmp/waveplayXXXXXX";
};

TEST_F(WavePlayerTest, SoundArrivesWholeSynchronouslyOrInTheBackground)
{
    ASSERT_TRUE(PlaySound(file("kurz.wav").c_str(), nullptr, SND_FILENAME | SND_SYNC));
    EXPECT_FALSE(platform::soundPlaying());
    EXPECT_EQ(readFile(file("out.raw")), samples(400, 0x1234));

    unlink(file("out.raw").c_str());
    ASSERT_TRUE(PlaySound(file("kurz.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    ASSERT_TRUE(waitUntil([] { return !platform::soundPlaying(); }, 30000));
    EXPECT_EQ(readFile(file("out.raw")), samples(400, 0x1234));

    // A minute: it still plays however slowly the machine runs the next lines.
    write(file("lang.wav"), monoSound(8000 * 60, 0x0101));
    ASSERT_TRUE(PlaySound(file("lang.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    EXPECT_TRUE(platform::soundPlaying());
    errno = 0;
    EXPECT_FALSE(PlaySound(file("kurz.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NOSTOP));
    EXPECT_EQ(errno, EBUSY);
    ASSERT_TRUE(PlaySound(nullptr, nullptr, 0));
    EXPECT_FALSE(platform::soundPlaying());
}

TEST_F(WavePlayerTest, LoopRepeatsInRealTimeUntilStopped)
{
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(PlaySound(file("kurz.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_LOOP));
    const size_t once = 800;
    ASSERT_TRUE(waitUntil([&] { return readFile(file("out.raw")).size() >= 10 * once; }, 30000));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GT(seconds, 0.2) << "ten passes of 50 ms are not swallowed at once";
    EXPECT_TRUE(platform::soundPlaying());
    ASSERT_TRUE(PlaySound(nullptr, nullptr, 0));
    EXPECT_FALSE(platform::soundPlaying());
    Bytes played = readFile(file("out.raw"));
    ASSERT_GE(played.size(), 3 * once);
    for (size_t i = 0; i + 1 < played.size(); i += 2)
        ASSERT_EQ(played[i] | (played[i + 1] << 8), 0x1234) << "at byte " << i;
}

TEST_F(WavePlayerTest, FailuresAnswerAtOnceWithTheirReason)
{
    write(file("kaputt.wav"), Bytes{'R', 'I', 'F', 'F', 0, 0});
    struct Case {
        std::string sound;
        const char* device;
        int error;
    } cases[] = {
        {file("fehlt.wav"), nullptr, ENOENT},
        {file("kaputt.wav"), nullptr, EINVAL},
        {file("kurz.wav"), "pendrix_kein_geraet", ENOENT},
    };
    for (const Case& c : cases) {
        if (c.device)
            setenv("PENDRIX_SOUND_DEVICE", c.device, 1);
        errno = 0;
        EXPECT_FALSE(PlaySound(c.sound.c_str(), nullptr, SND_FILENAME | SND_SYNC)) << c.sound;
        EXPECT_EQ(errno, c.error) << c.sound;
        EXPECT_FALSE(platform::soundPlaying());
    }
}

}  // namespace
