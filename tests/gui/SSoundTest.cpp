// The sound object against ALSA's file sink: queue order, background, kinds, sounds that cannot play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/GuiFixture.h"
#include "gui/SSound.h"
#include "platform/MessageBox.h"
#include "platform/WavePlayer.h"
#include "support/WaveFixture.h"

namespace {

using namespace wavefixture;

// Polls until no sound plays and hands back whether that came in time. A repeating sound never
// ends by itself, so true also proves that a background has stopped.
bool silenceWithin(int timeoutMs)
{
    return waitUntil([] { return !platform::soundPlaying(); }, timeoutMs);
}

int answerOk(const MessageBoxRequest&)
{
    return IDOK;
}

class SSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The resources object is not set up here; its notice about that is answered.
        setMessageBoxPresenter(answerOk);
        // mkdtemp fills in the X's of folder in place, so every file() path is right only after
        // this call.
        ASSERT_NE(mkdtemp(folder), nullptr);
        ASSERT_EQ(mkdir(file("Klänge").c_str(), 0700), 0);
        // With the raw format the sink writes bare samples, so played() compares with samples()
        // with no header to skip.
        setenv("PENDRIX_SOUND_DEVICE", ("file:FILE=" + file("out.raw") + ",FORMAT=raw").c_str(), 1);
        // A minute: it still plays however slowly the machine runs the test's next lines.
        write(file("lang.wav"), monoSound(8000 * 60, 0x0101));
        // The short sounds last 1600 / 8000 = 0.2 seconds. Each has a sample value of its own, so
        // the bytes in out.raw tell which one played.
        write(file("a.wav"), monoSound(1600, 0x0A0A));
        write(file("b.wav"), monoSound(1600, 0x0B0B));
        write(file("c.wav"), monoSound(1600, 0x0C0C));
        write(file("Klänge/Hintergrund.wav"), monoSound(1600, 0x0D0D));
        // Only the opening tag of a wave file, with no size and no data behind it.
        write(file("kaputt.wav"), Bytes{'R', 'I', 'F', 'F'});
    }
    void TearDown() override
    {
        // Ends whatever a test left playing before its files and the device setting go.
        PlaySound(nullptr, nullptr, 0);
        unsetenv("PENDRIX_SOUND_DEVICE");
        setMessageBoxPresenter(nullptr);
        for (const char* name :
             {"out.raw", "lang.wav", "a.wav", "b.wav", "c.wav", "Klänge/Hintergrund.wav", "kaputt.wav"})
            unlink(file(name).c_str());
        // rmdir takes only empty folders, so the files go first, then the inner folder, then the
        // outer one.
        rmdir(file("Klänge").c_str());
        rmdir(folder);
    }
    std::string file(const char* name) const { return std::string(folder) + "/" + name; }
    // The expectations rest on out.raw starting anew with each sound: after three sounds it holds
    // the third alone.
    Bytes played() const { return readFile(file("out.raw")); }
    char folder[24] = "/tmp/soundXXXXXX";
};

TEST_F(SSoundTest, QueuedSoundsPlayInOrderEachWhenNothingElsePlays)
{
    SSound sound;
    SSound::play(file("lang.wav").c_str(), 0);
    ASSERT_TRUE(platform::soundPlaying());
    sound.queue(file("a.wav").c_str());
    sound.queue(file("b.wav").c_str());
    sound.queue(file("c.wav").c_str());
    sound.poll();
    ASSERT_TRUE(PlaySound(nullptr, nullptr, 0));
    Bytes first = played();
    // How much was written before the stop depends on timing, so the length comes from the file:
    // 3200 bytes are 1600 samples of two bytes.
    EXPECT_EQ(first, samples(static_cast<int>(first.size() / 2), 0x0101))
        << "the poll during the first sound started nothing";

    // One poll starts one sound. Silence is awaited before reading, otherwise out.raw could still
    // be growing.
    for (int16_t value : {0x0A0A, 0x0B0B, 0x0C0C}) {
        sound.poll();
        ASSERT_TRUE(silenceWithin(30000));
        EXPECT_EQ(played(), samples(1600, value)) << "sound " << std::hex << value;
    }
    sound.poll();
    EXPECT_FALSE(platform::soundPlaying()) << "an empty queue without background plays nothing";
}

TEST_F(SSoundTest, UnplayableQueuedSoundIsLoggedAndDoesNotBlockTheQueue)
{
    SSound sound;
    sound.queue(file("kaputt.wav").c_str());
    sound.queue(file("a.wav").c_str());
    sound.poll();
    std::string logged = "SSound::play() -> Fehler beim Abspielen von :" + file("kaputt.wav");
    EXPECT_NE(misuseLog(answerOk).find(logged), std::string::npos);
    // Two polls in all have to be enough to get past the broken file to a.wav.
    sound.poll();
    ASSERT_TRUE(silenceWithin(30000));
    EXPECT_EQ(played(), samples(1600, 0x0A0A));
}

TEST_F(SSoundTest, WithoutSoundDevicePlayFailsAtOnceAndIsLogged)
{
    setenv("PENDRIX_SOUND_DEVICE", "pendrix_kein_geraet", 1);
    SSound::play(file("b.wav").c_str(), 1);
    // Checked without waiting: the failure must be settled when play() returns.
    EXPECT_FALSE(platform::soundPlaying());
    EXPECT_NE(misuseLog(answerOk).find("SSound::play() -> Fehler beim Abspielen von :" + file("b.wav")),
              std::string::npos);
}

TEST_F(SSoundTest, BackgroundKindComesFromTheExtension)
{
    SSound sound;
    struct Case {
        const char* name;
        // None of these files exists, so the kind follows from the name alone: letter case does
        // not matter, and "mid" without a dot is no extension.
        int kind;
    } cases[] = {{"musik.MID", 2}, {"musik.mid", 2}, {"lied.mp3", 0}, {"mid", 0}, {"FEHLT.WAV", 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(sound.setBackground(c.name, 0), c.kind) << c.name;
        EXPECT_FALSE(platform::soundPlaying()) << c.name;
    }

    // A real piece: played once where a synthesizer exists, quietly left out where none does.
    write(file("Lied.MID"), Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 8,
                                  0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0});
    EXPECT_EQ(sound.setBackground(file("Lied.MID").c_str(), 0), 2);
    EXPECT_EQ(misuseLog(answerOk).find("Lied.MID"), std::string::npos);
    // TearDown does not know this file, and its rmdir would fail with it still there.
    unlink(file("Lied.MID").c_str());
}

TEST_F(SSoundTest, WaveBackgroundYieldsToQueuedSoundsAndComesBack)
{
    SSound sound;
    EXPECT_EQ(sound.setBackground(file("Klänge/Hintergrund.wav").c_str(), 0), 1);
    ASSERT_TRUE(platform::soundPlaying()) << "the path keeps its case";
    sound.queue(file("a.wav").c_str());
    // No poll comes before this wait, so queue() itself has to end the background.
    ASSERT_TRUE(silenceWithin(30000)) << "the queued sound replaced the repeating background";
    EXPECT_EQ(played(), samples(1600, 0x0A0A));

    sound.poll();
    EXPECT_TRUE(platform::soundPlaying());
    // One pass is 1600 samples or 3200 bytes; anything beyond that belongs to a second pass.
    ASSERT_TRUE(waitUntil([&] { return played().size() > 3200; }, 30000)) << "the background repeats";

    EXPECT_EQ(sound.setBackground(file("b.wav").c_str(), 0), 1);
    ASSERT_TRUE(waitUntil([&] { return played().size() >= 3200; }, 30000));
    Bytes replaced = played();
    // The background goes on repeating while it is read, so only the first whole pass is compared.
    replaced.resize(3200);
    EXPECT_EQ(replaced, samples(1600, 0x0B0B)) << "the new background replaced the old";
    sound.stopAll();
    EXPECT_FALSE(platform::soundPlaying());
}

}  // namespace
